import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { ReporterSetup } from "./ReporterSetup";

vi.setConfig({ testTimeout: 15_000 });

let harness: Harness;
afterEach(() => harness.fetch.restore());

const MINE = [
  { id: "g-laptop", name: "Mira's laptop", ownerMemberId: "m-me", online: false },
  { id: "g-desk", name: "Desk", ownerMemberId: "m-me", online: true },
  { id: "g-theirs", name: "Atlas box", ownerMemberId: "m-tomas", online: true },
];

const created = member({ id: "a-new", kind: "agent", displayName: "Status", handle: "status-2" });

async function show(gateways: unknown[] = MINE) {
  harness = settingsHarness({
    gateways,
    members: [
      member({ id: "m-tomas", displayName: "Tomás Berg", handle: "tomas" }),
      member({ id: "a-old", kind: "agent", displayName: "Old status", handle: "status" }),
    ],
  });
  harness.fetch.routes["GET /api/conversations"] = {
    json: [{ id: "r-launch", kind: "room", name: "launch", memberIds: ["m-me", "m-tomas"] }],
  };
  harness.fetch.routes["POST /api/status-reporters"] = { json: { member: created } };
  harness.fetch.routes["PUT /api/agents/a-new/portrait"] = {
    json: { ...created, portraitId: "lynx" },
  };
  const onNavigate = vi.fn();
  const onCancel = vi.fn();
  render(<ReporterSetup onNavigate={onNavigate} onCancel={onCancel} />, {
    wrapper: harness.Wrapper,
  });
  await act(async () => {});
  return { onNavigate, onCancel };
}

const next = () => userEvent.click(screen.getByRole("button", { name: "Next" }));
const alert = () => screen.getByRole("alert");
const sent = () => harness.fetch.requests.filter((r) => r.url.endsWith("/api/status-reporters"));

async function pick(select: string, option: string) {
  await userEvent.click(screen.getByRole("button", { name: select }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

describe("setting up a status reporter", () => {
  it("starts from a name, the first online computer and a TODO.md folder row", async () => {
    await show();
    expect(screen.getByRole("heading", { name: "New status reporter" })).toBeInTheDocument();
    const steps = screen.getAllByRole("listitem").slice(0, 3);
    expect(steps.map((s) => s.textContent)).toEqual([
      "1What it reports on",
      "2Who can ask",
      "3Review",
    ]);
    expect(steps[0]).toHaveAttribute("aria-current", "step");

    const name = screen.getByRole("textbox", { name: "Name" });
    expect(name).toHaveValue("Status");
    expect(name).toHaveFocus();
    // Another member is @status already.
    expect(screen.getByText("People ask it as @status-2")).toBeInTheDocument();
    await userEvent.clear(name);
    expect(screen.queryByText(/People ask it as/)).not.toBeInTheDocument();
    await userEvent.type(name, "Ünïcode Bot!");
    expect(screen.getByText("People ask it as @unicode-bot")).toBeInTheDocument();

    expect(screen.getByRole("button", { name: "Computer" })).toHaveTextContent("Desk");
    expect(screen.getByText("The folders are on this computer.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Computer" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Choose a computer…",
      "Desk",
      "Mira's laptop (offline)",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Mira's laptop (offline)" }));
    expect(
      screen.getByText("Mira's laptop is offline: it answers from its last look until it's back."),
    ).toBeInTheDocument();
    expect(screen.getByLabelText("Notes files in folder 1")).toHaveValue("TODO.md");
  });

  it("checks each step before moving on, and clears the error once it passes", async () => {
    await show();
    const name = screen.getByRole("textbox", { name: "Name" });
    await userEvent.clear(name);
    await userEvent.type(name, "   ");
    await next();
    expect(alert()).toHaveTextContent("Give it a name.");

    await userEvent.clear(name);
    await userEvent.type(name, "Status");
    await pick("Computer", "Choose a computer…");
    await next();
    expect(alert()).toHaveTextContent("Pick the computer whose folders it reports on.");

    await pick("Computer", "Desk");
    await next();
    expect(alert()).toHaveTextContent("Pick at least one folder.");
    await userEvent.type(screen.getByLabelText("Notes files in folder 1"), ", ../x.md");
    await userEvent.type(screen.getByLabelText("Name of folder 1"), "api");
    await userEvent.type(screen.getByLabelText("Folder 1"), "code/api");
    await next();
    expect(alert()).toHaveTextContent("Give each folder's full path, like ~/code/hollin-api.");
    await userEvent.clear(screen.getByLabelText("Folder 1"));
    await userEvent.type(screen.getByLabelText("Folder 1"), "~/code/api");
    await next();
    expect(alert()).toHaveTextContent(
      "Notes files are inside their folder: TODO.md, docs/STATUS.md.",
    );
    await userEvent.clear(screen.getByLabelText("Notes files in folder 1"));
    await next();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Who can ask it?" })).toBeInTheDocument();

    await userEvent.click(screen.getByRole("radio", { name: /Members of rooms you choose/ }));
    await next();
    expect(alert()).toHaveTextContent("Pick at least one room.");
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Name" })).toHaveValue("Status");
  });

  it("reviews and creates it, sending only the chosen mode's askers", async () => {
    const { onNavigate } = await show();
    await userEvent.type(screen.getByLabelText("Folder 1"), "~/code/api/");
    await userEvent.click(screen.getByRole("button", { name: "Add a folder" }));
    await userEvent.type(screen.getByLabelText("Folder 2"), "C:\\work\\web");
    await next();

    // People chosen, then rooms: only the rooms go.
    await userEvent.click(await screen.findByRole("checkbox", { name: "Tomás Berg" }));
    await userEvent.click(screen.getByRole("radio", { name: /Members of rooms you choose/ }));
    await userEvent.click(await screen.findByRole("checkbox", { name: "#launch" }));
    await pick("Looks at your folders", "Every 3 hours");
    await next();

    expect(screen.getByRole("heading", { name: "Ready to create Status?" })).toBeInTheDocument();
    const review = screen.getByRole("heading", { name: "Ready to create Status?" }).parentElement!;
    expect(within(review).getByText("@status-2")).toBeInTheDocument();
    expect(within(review).getByText("api, web")).toBeInTheDocument();
    expect(within(review).getByText("~/code/api/")).toBeInTheDocument();
    expect(within(review).getByText("Desk")).toBeInTheDocument();
    expect(within(review).getByText("Claude Code, read-only")).toBeInTheDocument();
    expect(within(review).getByText("Members of #launch")).toBeInTheDocument();
    expect(within(review).getByText("From your computer")).toBeInTheDocument();

    // "Change" goes back to its step, with what was typed.
    await userEvent.click(within(review).getAllByRole("button", { name: "Change" })[3]!);
    expect(screen.getByRole("checkbox", { name: "#launch" })).toBeChecked();
    await next();

    let answer!: () => void;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    harness.fetch.routes["POST /api/status-reporters"] = async () => {
      await answered;
      return { json: { member: created } };
    };
    await userEvent.click(screen.getByRole("button", { name: "Create status reporter" }));
    expect(screen.getByRole("button", { name: "Creating…" })).toBeDisabled();
    await act(async () => answer());
    expect(sent().map((r) => r.body)).toEqual([
      {
        name: "Status",
        gatewayId: "g-desk",
        projects: [
          { name: "api", path: "~/code/api/", notes: ["TODO.md"], exclude: [] },
          { name: "web", path: "C:\\work\\web", notes: [], exclude: [] },
        ],
        askers: "rooms",
        askerMembers: [],
        askerRooms: ["r-launch"],
        refreshMinutes: 180,
      },
    ]);
    const portrait = harness.fetch.requests.find((r) => r.url.endsWith("/agents/a-new/portrait"));
    expect(portrait?.body).toEqual({ portraitId: expect.any(String) });
    expect(await screen.findByText("Created Status")).toBeInTheDocument();
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-new",
      agentTab: "reporting",
    });
  });

  it.each([
    [
      "the server's message",
      { status: 400, json: { error: "That computer can't run it." } },
      "That computer can't run it.",
    ],
    [
      "the helper's words for a bare failure",
      { status: 500, text: "" },
      "The server answered 500.",
    ],
    ["an answer without the agent", { json: {} }, "Couldn't create it."],
  ])("stays on Review with %s", async (_, reply, text) => {
    const { onNavigate } = await show();
    harness.fetch.routes["POST /api/status-reporters"] = reply;
    await userEvent.type(screen.getByLabelText("Folder 1"), "~/code/api");
    await next();
    await userEvent.click(await screen.findByRole("checkbox", { name: "Tomás Berg" }));
    await next();
    await userEvent.click(screen.getByRole("button", { name: "Create status reporter" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
    expect(sent()[0]!.body).toMatchObject({
      askers: "people",
      askerMembers: ["m-tomas"],
      askerRooms: [],
    });
    expect(screen.getByRole("heading", { name: "Ready to create Status?" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Create status reporter" })).toBeEnabled();
    expect(onNavigate).not.toHaveBeenCalled();
  });

  it("has no computer to offer before one is connected", async () => {
    await show([MINE[2]]);
    expect(screen.getByRole("button", { name: "Computer" })).toHaveTextContent("No computer yet");
    expect(
      screen.getByText("Connect a computer first: it reads the folders there."),
    ).toBeInTheDocument();
    await next();
    expect(alert()).toHaveTextContent("Pick the computer whose folders it reports on.");
  });

  it("cancels on Escape, unless a menu is open", async () => {
    const { onCancel } = await show();
    await userEvent.click(screen.getByRole("button", { name: "Computer" }));
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).not.toBeInTheDocument();
    expect(onCancel).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});
