import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { settingsHarness, type Harness } from "../../settings/harness";
import { profileChoices, profileProblem } from "./profiles";
import { TeammatesRequests } from ".";
import { laptopWith, scoutOnLaptop } from "./testing";

let harness: Harness;
afterEach(() => harness?.fetch.restore());

const shared = (extra: Record<string, unknown> = {}) =>
  scoutOnLaptop({ shareMode: "people", ...extra });
const laptop = (profiles?: string[]) =>
  laptopWith({
    runtimes: [
      {
        runtime: "claude-code",
        version: "2.1.3",
        ...(profiles ? { contract: { profiles } } : {}),
      },
    ],
  });

async function show(
  agent = shared(),
  gateway = laptop(["shared"]),
  features = ["execution-profiles"],
) {
  harness = settingsHarness({ members: [agent], gateways: [gateway], features });
  harness.fetch.routes["PATCH /api/agents/a-scout"] = (req) => ({
    json: shared({ ...agent.agent, ...(req.body as object) }),
  });
  const view = render(<TeammatesRequests agentId="a-scout" />, { wrapper: harness.Wrapper });
  await act(async () => {});
  return view;
}

const patches = () => harness.fetch.requests.filter((r) => r.method === "PATCH").map((r) => r.body);

describe("teammates' requests", () => {
  it("tags what the computer can't run, saves a choice at once and warns about the risky one", async () => {
    await show();
    expect(screen.getByRole("radio", { name: /^Without your personal setup/ })).toBeChecked();
    expect(screen.getByRole("radio", { name: /^Isolated/ })).toHaveAccessibleName(
      /^Isolatednot on this computer/,
    );
    expect(
      screen.getByRole("radio", { name: /^Without your personal setup/ }),
    ).not.toHaveAccessibleName(/not on this computer/);

    await userEvent.click(screen.getByRole("radio", { name: /^Isolated/ }));
    expect(await screen.findByText("Saved")).toBeInTheDocument();
    expect(patches()).toEqual([{ sharedProfile: "isolated" }]);
    expect(screen.getByRole("radio", { name: /^Isolated/ })).toBeChecked();
    expect(
      screen.getByText(
        "Nelka's laptop can't run teammates' requests this way with this runtime. They'll fail and say why until you pick another option or runtime.",
      ),
    ).toBeInTheDocument();

    await userEvent.click(screen.getByRole("radio", { name: /^With your own setup/ }));
    expect(
      await screen.findByText("Anyone it's shared with can reach what you can on this computer."),
    ).toBeInTheDocument();
    expect(patches()).toEqual([
      { sharedProfile: "isolated" },
      { sharedProfile: "owner_environment" },
    ]);
    // Their requests get the owner's own servers anyway.
    expect(screen.queryByRole("switch", { name: "Share its own MCP servers" })).toBeNull();
  });

  it("shares its MCP servers at once, with a toast for each way", async () => {
    await show();
    const share = screen.getByRole("switch", { name: "Share its own MCP servers" });
    await userEvent.click(share);
    expect(await screen.findByText("Its MCP servers are shared")).toBeInTheDocument();
    expect(share).toBeChecked();
    await userEvent.click(share);
    expect(await screen.findByText("Its MCP servers are yours only")).toBeInTheDocument();
    expect(patches()).toEqual([{ sharedTools: true }, { sharedTools: false }]);
  });

  it("keeps the saved choice when the server refuses it", async () => {
    await show();
    harness.fetch.routes["PATCH /api/agents/a-scout"] = {
      status: 403,
      json: { error: "Only its owner can change this." },
    };
    await userEvent.click(screen.getByRole("radio", { name: /^Isolated/ }));
    expect(await screen.findByText("Only its owner can change this.")).toBeInTheDocument();
    expect(screen.getByRole("radio", { name: /^Without your personal setup/ })).toBeChecked();
  });

  it.each([
    ["a private agent", shared({ shareMode: "private" }), ["execution-profiles"]],
    ["someone else's agent", shared({ ownerMemberId: "m-other" }), ["execution-profiles"]],
    ["a status reporter", shared({ job: "status_reporter" }), ["execution-profiles"]],
    ["a workspace without the feature", shared(), []],
  ])("shows nothing for %s", async (_name, agent, features) => {
    await show(agent, laptop(["shared"]), features);
    expect(screen.queryByText("When a teammate's request runs")).toBeNull();
    expect(screen.queryByRole("radio")).toBeNull();
  });
});

describe("profile rules", () => {
  const entry = (profiles?: string[]) => ({
    runtime: "claude-code",
    ...(profiles ? { contract: { profiles } } : {}),
  });
  const tags = (e: ReturnType<typeof entry> | null, hasComputer = true) =>
    profileChoices(e, hasComputer).map((c) => c.tag ?? "");

  it.each([
    ["both listed", entry(["shared", "isolated"]), ["", "", ""]],
    ["only shared", entry(["shared"]), ["", "not on this computer", ""]],
    ["an older gateway", entry(), ["not on this computer", "not on this computer", ""]],
  ])("tags with %s", (_name, e, expected) => {
    expect(tags(e)).toEqual(expected);
  });

  it("says nothing without a computer", () => {
    expect(tags(null, false)).toEqual(["", "", ""]);
    expect(profileProblem("isolated", null, null)).toBeNull();
  });

  it.each([
    ["restricted", entry(["shared"]), null],
    ["owner_environment", entry(), null],
    ["isolated", entry(["shared"]), /^Mini can't run teammates' requests this way/],
    ["restricted", entry(), /^Mini's gateway is older and doesn't say what it can protect/],
  ] as const)("%s on %j", (profile, e, problem) => {
    const text = profileProblem(profile, e, "Mini");
    if (problem === null) expect(text).toBeNull();
    else expect(text).toMatch(problem);
  });
});
