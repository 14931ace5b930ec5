import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { member } from "../../../lib/live/testing";
import type { CapabilityRequest } from "../../clients/tools";
import { CapabilityRequestCard } from "./CapabilityRequestCard";
import { allowableRules, decisionText, settingText, shellHint, waitingText } from "./texts";
import { NOW, Providers, fakeWorkspace, quill, scout, systemMessage, tomas } from "./testing";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const GET = "/api/capability-requests/cr-1?kinds=connection";
const DECIDE = "/api/capability-requests/cr-1/decide?kinds=connection";

function request(fields: Partial<CapabilityRequest>): CapabilityRequest {
  return {
    id: "cr-1",
    agentId: "a-scout",
    roomId: "r-general",
    kind: "install",
    status: "open",
    canDecide: true,
    createdAt: NOW.toISOString(),
    ...fields,
  };
}

async function show(
  req: CapabilityRequest | Error,
  opts: Parameters<typeof fakeWorkspace>[0] & { copy?: (t: string) => boolean } = {},
) {
  cleanup();
  const ws = fakeWorkspace(opts);
  ws.answer("GET", GET, req);
  live.workspace = ws.value;
  const msg = systemMessage("capability_request", { requestId: "cr-1", status: "open" });
  const view = render(
    <Providers copy={opts.copy}>
      <CapabilityRequestCard message={msg} />
    </Providers>,
  );
  await act(async () => {});
  const card = () => screen.getByRole("article");
  return { ws, view, msg, card };
}

const click = (name: string) =>
  act(async () => fireEvent.click(screen.getByRole("button", { name })));
const buttons = () => screen.queryAllByRole("button").map((b) => b.textContent);

describe("what a capability request reads", () => {
  it.each([
    [{ rule: "Bash(npm run lint:*)", group: "git-read", tool: "Bash" }, "Bash(npm run lint:*)"],
    [{ group: "git-read", tool: "Bash" }, "the git-read command group"],
    [{ tool: "WebFetch" }, "the WebFetch tool"],
  ])("asks to set %j as %s", (fields, text) => {
    expect(settingText(fields)).toBe(text);
  });

  it("allows always only the refusals' rules the checker passes, each once", () => {
    const denials = [
      { tool: "Bash", summary: "npm run lint", rule: "Bash(npm run lint:*)" },
      { tool: "Bash", summary: "npm run lint -- --fix", rule: "Bash(npm run lint:*)" },
      {
        tool: "Bash",
        summary: "for f in *.ts; do echo $f; done",
        rule: "Bash(for f in *.ts; do echo $f; done)",
      },
      { tool: "Bash", summary: "sh -c 'rm -rf x'", rule: "Bash(sh:*)" },
      { tool: "Bash", summary: "anything", rule: "Bash(*)" },
      { tool: "Read", summary: "a file", rule: null },
    ];
    expect(allowableRules(denials)).toEqual(["Bash(npm run lint:*)"]);
  });

  it.each([
    ["for f in *.ts; do echo $f; done", true],
    ["  while true; do sleep 1; done", true],
    ["(cd web && npm test)", true],
    ["echo $(whoami)", true],
    ["echo `date`", true],
    ["npm run lint", false],
    ["forge build", false],
  ])("a Bash refusal of %j needs the shell hint: %s", (summary, hinted) => {
    const hint = shellHint([{ tool: "Bash", summary }], "Scout", "deny");
    expect(hint !== null).toBe(hinted);
  });

  it("words the shell hint by the agent's permission mode, and only for Bash", () => {
    const loop = [{ tool: "Bash", summary: "for x in a b; do echo $x; done" }];
    expect(shellHint(loop, "Scout", "ask")).toBe(
      "Shell loops and multi-step scripts can’t be allowed by a rule. Scout asks you each time it needs one.",
    );
    expect(shellHint(loop, "Scout", "deny")).toBe(
      "Shell loops and multi-step scripts can’t be allowed by a rule. Switch to “Ask me” to approve them when they come up, or Scout can search with its Grep and Glob tools instead.",
    );
    expect(shellHint([{ tool: "Grep", summary: "for x" }], "Scout", "deny")).toBeNull();
  });

  it("says whom it waits for, and how it was decided", () => {
    expect(waitingText({ kind: "connection" }, "Mira")).toBe("Waiting for a workspace owner");
    expect(waitingText({ kind: "install" }, "Mira")).toBe("Waiting for Mira");
    expect(waitingText({ kind: "install" }, null)).toBe("Waiting for its owner");
    const decidedAt = new Date(2026, 5, 10, 9, 5).toISOString();
    expect(decisionText({ decision: "Allowed Bash(npm test)", decidedAt }, "Mira", NOW)).toBe(
      "Allowed Bash(npm test) · Mira, 9:05 AM",
    );
    expect(decisionText({ decision: "Dismissed", decidedAt: null }, null, NOW)).toBe("Dismissed");
  });
});

describe("the capability request card", () => {
  it("shows the message body while the request can't be loaded", async () => {
    await show(new Error("Not found"));
    expect(screen.queryByRole("article")).toBeNull();
    expect(screen.getByText("Scout asked for something.")).toBeInTheDocument();
  });

  it("loads the request again when the message's status changes", async () => {
    const { ws, view, msg } = await show(request({ what: "ripgrep" }));
    ws.answer("GET", GET, request({ what: "ripgrep", status: "allowed", decision: "Installed" }));
    view.rerender(
      <Providers>
        <CapabilityRequestCard message={{ ...msg, system: { ...msg.system, status: "allowed" } }} />
      </Providers>,
    );
    await act(async () => {});
    expect(ws.calls.filter((c) => c.method === "GET")).toHaveLength(2);
    expect(screen.getByText("Installed")).toBeInTheDocument();
  });

  it("shows an install command whole, copies it exactly, and reports a failed copy", async () => {
    const command = "brew install ripgrep \\\n  && rg --version\n# then <b>restart</b>";
    const copy = vi.fn(() => true);
    const { ws, card } = await show(
      request({ what: "ripgrep", why: "To search the repository fast.", installCommand: command }),
      { copy },
    );
    expect(card()).toHaveTextContent("Scout needs a program installed");
    expect(screen.getByLabelText("Install command").textContent).toBe(command);
    expect(card().querySelector("b")).toBeNull();
    await click("Copy command");
    expect(copy).toHaveBeenCalledWith(command);
    expect(screen.getByRole("status")).toHaveTextContent(
      "Copied. Run it in a terminal on its computer.",
    );
    copy.mockReturnValue(false);
    await click("Copy command");
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't copy it.");

    ws.answer("POST", DECIDE, request({ status: "allowed", decision: "Installed" }));
    await click("Installed — try again");
    expect(ws.calls.at(-1)).toEqual({
      method: "POST",
      path: DECIDE,
      body: { action: "installed" },
    });
    expect(screen.getByRole("status")).toHaveTextContent("Scout is trying again");
    expect(buttons()).toEqual(["Try again"]);
  });

  it("offers Allow always for a permission only when its rule may be allowed", async () => {
    const { ws } = await show(request({ kind: "permission", rule: "Bash(npm run lint:*)" }));
    expect(screen.getByRole("article")).toHaveTextContent("Scout asks to be allowed something");
    expect(buttons()).toEqual(["Allow always", "Open agent settings", "Dismiss"]);
    ws.answer(
      "POST",
      DECIDE,
      request({ kind: "permission", status: "allowed", decision: "Allowed" }),
    );
    await click("Allow always");
    expect(ws.calls.at(-1)?.body).toEqual({ action: "allow" });

    await show(request({ kind: "permission", rule: "Bash(*)" }));
    expect(buttons()).toEqual(["Open agent settings", "Dismiss"]);
  });

  it("opens the agent's settings at the tab the request concerns", async () => {
    const opened: unknown[] = [];
    const listen = (e: Event) => opened.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-settings", listen);
    await show(request({ kind: "permission", tool: "mcp__linear" }));
    await click("Open agent settings");
    await show(request({ kind: "denials", tool: "Bash", denials: [] }));
    await click("Open agent settings");
    window.removeEventListener("pellmora:open-settings", listen);
    expect(opened).toEqual([
      { tab: "agents", agentId: "a-scout", agentTab: "tools" },
      { tab: "agents", agentId: "a-scout", agentTab: "abilities" },
    ]);
  });

  it("lists refusals, allowing only the rules that may be, with the shell hint", async () => {
    const denials = [
      { tool: "Bash", summary: "npm run lint", rule: "Bash(npm run lint:*)" },
      {
        tool: "Bash",
        summary: "for f in *.ts; do echo $f; done",
        rule: "Bash(for f in *.ts; do echo $f; done)",
      },
    ];
    const { ws, card } = await show(request({ kind: "denials", denials }));
    expect(card()).toHaveTextContent("Scout was refused during its run");
    expect(within(card()).getByText("Bash(npm run lint:*)")).toBeInTheDocument();
    expect(card()).not.toHaveTextContent("Bash(for f");
    expect(card()).toHaveTextContent(
      "Shell loops and multi-step scripts can’t be allowed by a rule.",
    );
    expect(buttons()).toEqual([
      "Allow always",
      "Switch to “Ask me”",
      "Open agent settings",
      "Dismiss",
    ]);
    ws.answer("POST", DECIDE, request({ kind: "denials", status: "allowed" }));
    await click("Allow always");
    expect(ws.calls.at(-1)?.body).toEqual({ action: "allow", rules: ["Bash(npm run lint:*)"] });
  });

  it("offers no Allow always when no refusal may be allowed, nor “Ask me” to an asking or full agent", async () => {
    const loop = [
      { tool: "Bash", summary: "for f in *; do :; done", rule: "Bash(for f in *; do :; done)" },
    ];
    const asking = member({ ...scout, agent: { ...scout.agent, permissionMode: "ask" } });
    await show(request({ kind: "denials", denials: loop }), {
      members: [asking, tomas, quill],
    });
    expect(buttons()).toEqual(["Open agent settings", "Dismiss"]);
    const full = member({ ...scout, agent: { ...scout.agent, accessLevel: "full" } });
    await show(request({ kind: "denials", denials: loop }), { members: [full, tomas, quill] });
    expect(buttons()).toEqual(["Open agent settings", "Dismiss"]);
  });

  it("grants access with the text prefilled and the chosen end", async () => {
    vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
    try {
      const { ws } = await show(
        request({ kind: "access", what: "Read the billing folder", why: "For the invoice." }),
      );
      expect(screen.getByRole("article")).toHaveTextContent("Scout asks for permission");
      await click("Grant it");
      const text = screen.getByRole("textbox", { name: "The permission" });
      expect(text).toHaveValue("Read the billing folder");
      expect(screen.getByText(/This tells Scout what it may do/)).toBeInTheDocument();
      fireEvent.change(text, { target: { value: "  " } });
      expect(screen.getByRole("button", { name: "Save permission" })).toBeDisabled();
      fireEvent.change(text, { target: { value: "Read billing/ only" } });
      await click("How long");
      await act(async () => fireEvent.click(screen.getByRole("option", { name: "For a week" })));
      ws.answer(
        "POST",
        DECIDE,
        request({ kind: "access", status: "granted", decision: "Granted" }),
      );
      await click("Save permission");
      expect(ws.calls.at(-1)?.body).toEqual({
        action: "grant",
        text: "Read billing/ only",
        expiresAt: new Date(NOW.getTime() + 7 * 86_400_000).toISOString(),
      });
      expect(screen.queryByRole("textbox")).toBeNull();
      expect(screen.getByText("Granted")).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it("grants a connection everywhere or only in the room it came from", async () => {
    const { ws, card } = await show(
      request({
        kind: "connection",
        connection: { name: "Linear", description: "Issues and projects" },
        why: "To file the bug.",
      }),
    );
    expect(card()).toHaveTextContent("Scout asks for a workspace connection");
    expect(card()).toHaveTextContent("Linear · Issues and projects");
    expect(buttons()).toEqual(["Grant", "Only in #general", "Open Connections", "Dismiss"]);
    ws.answer("POST", DECIDE, request({ kind: "connection", status: "granted" }));
    await click("Only in #general");
    expect(ws.calls.at(-1)?.body).toEqual({ action: "grant", rooms: ["r-general"] });
  });

  it("tells a viewer who can't decide whom it waits for", async () => {
    await show(request({ kind: "install", canDecide: false }), { me: tomas });
    expect(screen.getByText("Waiting for Mira")).toBeInTheDocument();
    expect(buttons()).toEqual([]);
    await show(request({ kind: "connection", canDecide: false }), { me: tomas });
    expect(screen.getByText("Waiting for a workspace owner")).toBeInTheDocument();
  });

  it("marks a dismissed request with its decider, and keeps the card as it was when a decision fails", async () => {
    const { ws, card } = await show(request({ kind: "permission", rule: "Bash(npm test:*)" }));
    ws.answer("POST", DECIDE, new Error("Only Scout's owner can decide this."));
    await click("Dismiss");
    expect(screen.getByRole("alert")).toHaveTextContent("Only Scout's owner can decide this.");
    expect(screen.getByRole("button", { name: "Dismiss" })).toBeEnabled();
    ws.answer(
      "POST",
      DECIDE,
      request({
        kind: "permission",
        status: "dismissed",
        decision: "Dismissed",
        decidedBy: "m-mira",
      }),
    );
    await click("Dismiss");
    expect(card()).toHaveTextContent("Dismissed · Mira");
    expect(buttons()).toEqual([]);
  });

  it("reads the agent of a hidden member as “An agent”", async () => {
    const hidden = member({ ...scout, hidden: true });
    await show(request({ kind: "install" }), { members: [hidden, tomas] });
    expect(screen.getByRole("article")).toHaveTextContent("An agent needs a program installed");
  });
});
