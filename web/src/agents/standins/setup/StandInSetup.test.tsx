import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { StandInSetup } from "./StandInSetup";

vi.setConfig({ testTimeout: 15_000 });

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  vi.useRealTimers();
});

const MINE = [
  { id: "g-zed", name: "Zed box", ownerMemberId: "m-me", online: true },
  { id: "g-laptop", name: "Alder laptop", ownerMemberId: "m-me", online: false },
  { id: "g-desk", name: "Desk", ownerMemberId: "m-me", online: true },
  { id: "g-theirs", name: "Atlas box", ownerMemberId: "m-tomas", online: true },
];

const created = member({ id: "a-stand", kind: "agent", displayName: "Nelka's stand-in" });

async function show({
  gateways = MINE,
  mine = { json: {} } as { status?: number; json?: unknown },
} = {}) {
  harness = settingsHarness({
    gateways,
    members: [member({ id: "m-tomas", displayName: "Tomás Berg" })],
  });
  harness.fetch.routes["GET /api/stand-ins/mine"] = mine;
  harness.fetch.routes["POST /api/stand-ins"] = { json: { member: created } };
  harness.fetch.routes["PUT /api/agents/a-stand/portrait"] = {
    json: { ...created, portraitId: "lynx" },
  };
  const onNavigate = vi.fn();
  const onCancel = vi.fn();
  render(<StandInSetup onNavigate={onNavigate} onCancel={onCancel} />, {
    wrapper: harness.Wrapper,
  });
  await act(async () => {});
  return { onNavigate, onCancel };
}

const next = () => userEvent.click(screen.getByRole("button", { name: "Next" }));
const creates = () =>
  harness.fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith("/api/stand-ins"));

async function pick(select: string, option: string) {
  await userEvent.click(screen.getByRole("button", { name: select }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

describe("someone who has a stand-in already", () => {
  it("is pointed to it instead of a second one", async () => {
    const { onNavigate, onCancel } = await show({ mine: { json: { agentId: "a-mine" } } });
    expect(screen.getByRole("heading", { name: "You have a stand-in" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "Each person has one stand-in in a workspace. Set up a time it stands in for you from its page.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "New stand-in" })).not.toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Open my stand-in" }));
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-mine",
      agentTab: "times",
    });
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("counts a failed look-up as having none", async () => {
    await show({ mine: { status: 500, json: { error: "Boom." } } });
    expect(screen.getByRole("heading", { name: "New stand-in" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });
});

describe("a new stand-in", () => {
  it("starts on the viewer's first computer, online ones first then by name", async () => {
    await show();
    expect(screen.getByRole("button", { name: "Computer" })).toHaveTextContent("Desk");
    expect(
      screen.getByText(
        "When this one's off it uses another of yours that's on. When none is, it posts your away note and replies later.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText(/under your name with a "Stand-in for Nelka" tag/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Computer" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Choose a computer…",
      "Desk",
      "Zed box",
      "Alder laptop (offline)",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Alder laptop (offline)" }));
    expect(
      screen.getByText(
        "Alder laptop is offline. While all your computers are off it posts your away note, then replies once one is back.",
      ),
    ).toBeInTheDocument();
  });

  it("says so when there's no computer of theirs", async () => {
    await show({ gateways: [MINE[3]!] });
    expect(screen.getByRole("button", { name: "Computer" })).toHaveTextContent("No computer yet");
    expect(
      screen.getByText("Connect a computer first: it runs Claude Code there."),
    ).toBeInTheDocument();
    await next();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Pick one of your computers: it runs there.",
    );
  });

  it("cancels on Escape, unless a select menu is open", async () => {
    const { onCancel } = await show();
    await userEvent.click(screen.getByRole("button", { name: "Computer" }));
    await userEvent.keyboard("{Escape}");
    expect(onCancel).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("checks each step, and on Review refuses an end that passed while the switch is on", async () => {
    // Only the clock is faked: it opens on a Monday afternoon.
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 9, 27, 14, 0));
    await show();
    await pick("Computer", "Choose a computer…");
    await next();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Pick one of your computers: it runs there.",
    );
    await pick("Computer", "Zed box");
    await next();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    expect(screen.getByText("How should it stand in for you?")).toBeInTheDocument();
    for (const place of [
      "Mentions in rooms",
      "Direct messages to you",
      "Group DMs",
      "Threads you're in",
    ]) {
      await userEvent.click(screen.getByRole("checkbox", { name: new RegExp(`^${place}`) }));
    }
    await next();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Pick at least one place it replies for you.",
    );
    await userEvent.click(screen.getByRole("checkbox", { name: /^Threads you're in/ }));
    await userEvent.click(screen.getByRole("checkbox", { name: /^Direct messages to you/ }));
    await next();

    expect(screen.getByText("Ready to create your stand-in?")).toBeInTheDocument();
    const runsOn = screen.getByText("Runs on").closest(".pm-wizard__row") as HTMLElement;
    expect(runsOn).toHaveTextContent("Zed boxOr another of your computers that's onChange");
    // Ticked in that order, read in the table's.
    expect(
      screen.getByText("While you're away, direct messages to you, threads you're in"),
    ).toBeInTheDocument();
    expect(screen.getByText("Or set up a time later, or type /away.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("switch", { name: "Stand in for me from now on" }));
    expect(screen.getByText("Pick when it starts and ends.")).toBeInTheDocument();
    expect(
      within(screen.getByRole("group", { name: "Ends" })).getByRole("combobox", { name: "Time" }),
    ).toHaveValue("9:00 AM");

    // The wizard stays open past tomorrow 09:00.
    vi.setSystemTime(new Date(2025, 9, 28, 10, 0));
    await userEvent.click(screen.getByRole("button", { name: "Create stand-in" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Pick an end that hasn't passed yet.");
    expect(creates()).toHaveLength(0);

    // Switched off, no time is checked or sent.
    await userEvent.click(screen.getByRole("switch", { name: "Stand in for me from now on" }));
    await userEvent.click(screen.getByRole("button", { name: "Create stand-in" }));
    expect(creates().map((r) => r.body)).toEqual([
      {
        gatewayId: "g-zed",
        defaults: {
          mode: "away",
          waitMinutes: 30,
          places: ["threads", "dms"],
          instructions: "",
          awayNote: "",
        },
      },
    ]);
  });

  it("creates it with its first time, applies the portrait and opens its times", async () => {
    const { onNavigate } = await show();
    await next();
    await next();
    await userEvent.click(screen.getByRole("switch", { name: "Stand in for me from now on" }));
    await userEvent.click(screen.getByRole("button", { name: "Create stand-in" }));
    await act(async () => {});

    const [sent] = creates();
    const body = sent!.body as { gatewayId: string; period: Record<string, unknown> };
    expect(body.gatewayId).toBe("g-desk");
    expect(body.period).toMatchObject({ mode: "away", places: expect.any(Array) });
    const ends = new Date(body.period.endsAt as string);
    expect([ends.getHours(), ends.getMinutes()]).toEqual([9, 0]);
    expect(new Date(body.period.startsAt as string).getTime()).toBeLessThanOrEqual(Date.now());
    expect(
      harness.fetch.requests.some(
        (r) => r.method === "PUT" && r.url.endsWith("/api/agents/a-stand/portrait"),
      ),
    ).toBe(true);
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-stand",
      agentTab: "times",
    });
  });

  it.each([
    [
      "the server's message",
      { status: 409, json: { error: "You already have a stand-in." } },
      "You already have a stand-in.",
    ],
    ["its own words for an answer without the agent", { json: {} }, "Couldn't create it."],
  ])("shows %s when creating fails, keeping the values", async (_, reply, text) => {
    const { onNavigate } = await show();
    harness.fetch.routes["POST /api/stand-ins"] = reply;
    await next();
    await next();
    await userEvent.click(screen.getByRole("button", { name: "Create stand-in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
    expect(screen.getByRole("button", { name: "Create stand-in" })).toBeEnabled();
    expect(screen.getByText("Ready to create your stand-in?")).toBeInTheDocument();
    expect(onNavigate).not.toHaveBeenCalled();
  });
});
