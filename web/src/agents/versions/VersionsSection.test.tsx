import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeReply } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { VersionsSection } from ".";

let harness: Harness;
afterEach(() => harness.fetch.restore());

const EVALS = "agent-evals";
const agent = (id: string, name: string, info: Record<string, unknown>) =>
  member({ id, kind: "agent", displayName: name, handle: name.toLowerCase(), agent: info });
const mine = (info: Record<string, unknown> = {}) =>
  agent("a-scout", "Scout", { ownerMemberId: "m-me", gatewayId: "g-1", ...info });
const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
// Tomás's agent, which he lets the viewer manage.
const managed = agent("a-quill", "Quill", {
  ownerMemberId: "m-tomas",
  shareMode: "people",
  shares: [{ memberId: "m-me", permission: "manage" }],
});

const config = {
  runtime: "claude-code",
  model: "",
  accessLevel: "read_only",
  template: "researcher",
  skills: [],
  mcpServers: ["linear"],
  instructions: "Answer briefly.",
};
const v = (n: number, fields: Record<string, unknown> = {}) => ({
  id: `v${n}`,
  version: n,
  summary: `Summary ${n}`,
  publishedBy: "m-me",
  publishedAt: "2026-03-02T10:00:00Z",
  changes: [],
  evaluation: null,
  config,
  ...fields,
});
const blockedGate = {
  cases: [],
  runs: [],
  gate: true,
  promotion: { allowed: false, reason: "The latest evaluation failed 1 of 2." },
};

async function show(
  members: ReturnType<typeof member>[],
  agentId: string,
  routes: Record<string, FakeReply>,
  features = [EVALS, "agent-configs"],
) {
  harness = settingsHarness({
    role: "member",
    members: [...members, tomas],
    features,
    gateways: [{ id: "g-1", name: "Mira's laptop", ownerMemberId: "m-me", online: true }],
  });
  Object.assign(harness.fetch.routes, routes);
  render(<VersionsSection agentId={agentId} />, { wrapper: harness.Wrapper });
  await act(async () => {});
  await screen.findByRole("heading", { name: "Versions" });
}

const sent = (method: string, path: string) =>
  harness.fetch.requests
    .filter((r) => r.method === method && new URL(r.url).pathname === path)
    .map((r) => r.body);
const publishButton = () => screen.getByRole("button", { name: /^Publish/ });

describe("Publish", () => {
  it("publishes the first version with a summary and toasts it", async () => {
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [], unpublished: [] } },
      "GET /api/agents/a-scout/evals": { json: { cases: [], runs: [] } },
      "POST /api/agents/a-scout/config-versions": { json: v(1) },
    });
    expect(await screen.findByText("Nothing is published yet.")).toBeInTheDocument();
    expect(publishButton()).toHaveTextContent("Publish version 1");
    expect(publishButton()).toBeDisabled();
    await userEvent.type(screen.getByRole("textbox", { name: /What changed/ }), " First cut ");
    await userEvent.click(publishButton());
    expect(await screen.findByText("Published version 1")).toBeInTheDocument();
    expect(sent("POST", "/api/agents/a-scout/config-versions")).toEqual([{ summary: "First cut" }]);
    expect(screen.getByRole("textbox", { name: /What changed/ })).toHaveValue("");
  });

  it("lets the owner publish past a blocked gate only with a reason, sent along", async () => {
    await show([mine({ configVersion: 1 })], "a-scout", {
      "GET /api/agents/a-scout/config-versions": {
        json: { versions: [v(1)], unpublished: ["instructions"] },
      },
      "GET /api/agents/a-scout/evals": { json: blockedGate },
      "POST /api/agents/a-scout/config-versions": { json: v(2) },
    });
    expect(await screen.findByText("Changed since version 1: instructions.")).toBeInTheDocument();
    expect(await screen.findByText("The latest evaluation failed 1 of 2.")).toBeInTheDocument();
    await userEvent.type(screen.getByRole("textbox", { name: /What changed/ }), "Shorter");
    expect(publishButton()).toHaveTextContent("Publish anyway");
    expect(publishButton()).toBeDisabled();
    await userEvent.type(
      screen.getByRole("textbox", { name: "Or publish anyway: say why (kept with the version)" }),
      "Demo tomorrow",
    );
    await userEvent.click(publishButton());
    await screen.findByText("Published version 2");
    expect(sent("POST", "/api/agents/a-scout/config-versions")).toEqual([
      { summary: "Shorter", override: "Demo tomorrow" },
    ]);
  });

  it("gives a manager who isn't the owner no way past the gate", async () => {
    await show([managed], "a-quill", {
      "GET /api/agents/a-quill/config-versions": {
        json: { versions: [v(1)], unpublished: ["model"] },
      },
      "GET /api/agents/a-quill/evals": { json: blockedGate },
    });
    await screen.findByText("The latest evaluation failed 1 of 2.");
    await userEvent.type(screen.getByRole("textbox", { name: /What changed/ }), "Faster");
    expect(publishButton()).toHaveTextContent("Publish version 2");
    expect(publishButton()).toBeDisabled();
    expect(screen.queryByText(/Or publish anyway/)).toBeNull();
    expect(screen.queryByRole("switch", { name: "Publish only after it passes" })).toBeNull();
    expect(screen.queryByRole("switch", { name: "Let others copy it" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Go back to this" })).toBeNull();
  });

  it("toasts a refusal and keeps what was typed", async () => {
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [], unpublished: [] } },
      "GET /api/agents/a-scout/evals": { json: {} },
      "POST /api/agents/a-scout/config-versions": {
        status: 403,
        json: { error: "Only people who manage Scout can publish it." },
      },
    });
    await screen.findByText("Nothing is published yet.");
    await userEvent.type(screen.getByRole("textbox", { name: /What changed/ }), "First");
    await userEvent.click(publishButton());
    expect(
      await screen.findByText("Only people who manage Scout can publish it."),
    ).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: /What changed/ })).toHaveValue("First");
  });
});

describe("Evaluation", () => {
  const evaluation = {
    cases: [
      { id: "c1", name: "Uses tokens", prompt: "Restyle the header", checks: [], required: false },
    ],
    runs: [
      {
        id: "r1",
        status: "done",
        createdAt: "2026-03-02T10:00:00Z",
        passed: 0,
        total: 2,
        current: false,
        results: [
          { caseId: "c1", status: "review", output: "**Done** <b>styled</b>", checks: [] },
          {
            caseId: "c-gone",
            status: "failed",
            regression: true,
            output: "",
            checks: [{ check: { kind: "includes", value: "var(" }, passed: false }],
          },
        ],
      },
    ],
    gate: false,
  };

  it("lists cases and results, with answers as plain text and removed cases named", async () => {
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-scout/evals": { json: evaluation },
    });
    const cases = await screen.findByRole("list", { name: "Cases" });
    expect(within(cases).getByText("optional")).toBeInTheDocument();
    expect(within(cases).getByText("“Restyle the header” · a person reviews it")).toBeVisible();
    expect(screen.getByText(/: 0 of 2 passed, on settings that have changed since$/)).toBeVisible();
    expect(screen.getByRole("heading", { name: "Results · done" })).toBeInTheDocument();
    // Written by the agent: shown exactly, never rendered.
    expect(screen.getByText("**Done** <b>styled</b>")).toBeInTheDocument();
    expect(
      document.querySelector(".pm-versions__answer b, .pm-versions__answer strong"),
    ).toBeNull();
    expect(screen.getByText("A removed case")).toBeInTheDocument();
    expect(screen.getByText("(no answer)")).toBeInTheDocument();
    expect(screen.getByText("regression")).toBeInTheDocument();
    expect(screen.getByText("must include var(")).toBeInTheDocument();
    // Both open: one needs review, the other regressed.
    expect(document.querySelectorAll("details[open]")).toHaveLength(2);
  });

  it("reviews a result and shows who reviewed it", async () => {
    const reviewed = structuredClone(evaluation);
    Object.assign(reviewed.runs[0]!.results[0]!, {
      status: "passed",
      reviewedBy: "m-me",
      reviewNote: "",
    });
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-scout/evals": { json: evaluation },
      "POST /api/agents/a-scout/evals/r1/results/c1/review": { json: reviewed },
    });
    const group = await screen.findByRole("group", { name: "Review Uses tokens" });
    await userEvent.click(within(group).getByRole("button", { name: "Pass" }));
    // Passed now, but still open where the reviewer was looking.
    expect((await screen.findByText("reviewed by Nelka Dev")).closest("details")).toHaveAttribute(
      "open",
    );
    expect(sent("POST", "/api/agents/a-scout/evals/r1/results/c1/review")).toEqual([
      { passed: true, note: "" },
    ]);
  });

  it("adds a case through the editor, dropping empty checks", async () => {
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-scout/evals": { json: { cases: [], runs: [] } },
      "POST /api/agents/a-scout/eval-cases": { json: {} },
    });
    await screen.findByText(/^No cases yet\./);
    expect(screen.getByRole("button", { name: "Run evaluation" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Add a case" }));
    const form = screen.getByRole("form", { name: "New case" });
    const save = within(form).getByRole("button", { name: "Save case" });
    await userEvent.type(within(form).getByRole("textbox", { name: "Name" }), "Tokens");
    expect(save).toBeDisabled();
    await userEvent.type(within(form).getByRole("textbox", { name: "What to ask it" }), "Restyle");
    await userEvent.click(within(form).getByRole("button", { name: "Add a check" }));
    await userEvent.click(within(form).getByRole("button", { name: "Add a check" }));
    expect(within(form).getByRole("button", { name: "Check 1" })).toHaveTextContent("Must include");
    await userEvent.type(within(form).getByRole("textbox", { name: "Check 2 value" }), "var(");
    await userEvent.click(within(form).getByRole("switch", { name: "Required to pass" }));
    await userEvent.click(save);
    await waitFor(() => expect(screen.queryByRole("form", { name: "New case" })).toBeNull());
    expect(sent("POST", "/api/agents/a-scout/eval-cases")).toEqual([
      {
        name: "Tokens",
        prompt: "Restyle",
        checks: [{ kind: "includes", value: "var(" }],
        required: false,
      },
    ]);
  });

  it("is not shown without the feature", async () => {
    await show(
      [mine()],
      "a-scout",
      { "GET /api/agents/a-scout/config-versions": { json: { versions: [] } } },
      ["agent-configs"],
    );
    expect(screen.queryByRole("heading", { name: "Evaluation" })).toBeNull();
    expect(screen.getByRole("heading", { name: "Publish" })).toBeInTheDocument();
    // Nor is an evaluation read that the workspace doesn't have.
    expect(sent("GET", "/api/agents/a-scout/evals")).toEqual([]);
  });
});

describe("a copy", () => {
  const copy = agent("a-mine", "My Scout", {
    ownerMemberId: "m-me",
    configVersion: 1,
    copiedFrom: { agentId: "a-scout", versionId: "v1", version: 1, latestVersion: 2 },
  });
  const source = agent("a-scout", "Scout", { ownerMemberId: "m-tomas" });

  it("uses a newer version of its source and lists what is still to set up", async () => {
    await show([copy, source], "a-mine", {
      "GET /api/agents/a-mine/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-mine/evals": { json: {} },
      "GET /api/agents/a-scout/config-versions": {
        json: { versions: [v(2, { changes: ["model"] }), v(1)] },
      },
      "POST /api/agents/a-mine/config-versions/v2/apply": {
        json: {
          agent: { ...copy, agent: { ...copy.agent, configVersion: 2 } },
          missing: [{ kind: "mcp", name: "linear", detail: "Add an MCP server named linear." }],
        },
      },
    });
    expect(screen.getByText(/^Scout, version 1\. It runs on your computer/)).toBeInTheDocument();
    const list = await screen.findByRole("list", { name: "Its versions" });
    const [newest, inUse] = within(list).getAllByRole("listitem");
    expect(within(newest!).getByText("newest")).toBeInTheDocument();
    expect(within(inUse!).getByText("in use")).toBeInTheDocument();
    expect(within(inUse!).queryByRole("button", { name: "Use this version" })).toBeNull();
    await userEvent.click(within(newest!).getByRole("button", { name: "Use this version" }));
    expect(await screen.findByText("My Scout now uses version 2")).toBeInTheDocument();
    const left = screen.getByRole("region", { name: "Still to set up" });
    expect(left).toHaveTextContent("Still to set up:Add an MCP server named linear.");
  });

  it("keeps working when its source's versions can't be read", async () => {
    await show([copy], "a-mine", {
      "GET /api/agents/a-mine/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-mine/evals": { json: {} },
      "GET /api/agents/a-scout/config-versions": { status: 403, json: { error: "No." } },
    });
    expect(
      await screen.findByText(
        "Its versions aren't shared with you any more. Your copy keeps working as it is.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText(/^the agent it came from, version 1\./)).toBeInTheDocument();
  });
});

describe("History", () => {
  it("shows each version, its details, and goes back to an older one", async () => {
    await show([mine({ configVersion: 2 })], "a-scout", {
      "GET /api/agents/a-scout/config-versions": {
        json: {
          versions: [
            v(2, { publishedBy: "m-gone", evaluation: { passed: 1, total: 2, override: "Demo" } }),
            v(1, { evaluation: { passed: 2, total: 2 } }),
          ],
          unpublished: [],
        },
      },
      "GET /api/agents/a-scout/evals": { json: {} },
      "POST /api/agents/a-scout/config-versions/v1/apply": { json: { missing: [] } },
    });
    const list = await screen.findByRole("list", { name: "Versions" });
    const [latest, older] = within(list).getAllByRole("listitem");
    expect(within(latest!).getByText("latest")).toBeInTheDocument();
    expect(latest).toHaveTextContent(
      /Summary 2 · someone · .* · published without a passing evaluation: Demo/,
    );
    expect(older).toHaveTextContent(/Summary 1 · Nelka Dev · .* · evaluated: 2 of 2 passed/);
    // Nothing changed since the latest: going back to it would change nothing.
    expect(within(latest!).queryByRole("button", { name: "Go back to this" })).toBeNull();

    await userEvent.click(within(older!).getByRole("button", { name: "Details of version 1" }));
    expect(older).toHaveTextContent(
      "Runs with Claude Code · its default model · read only access · researcher",
    );
    expect(older).toHaveTextContent("Needs MCP servers linear (whoever runs it adds their own)");
    expect(within(older!).getByText("Answer briefly.")).toBeInTheDocument();

    await userEvent.click(within(older!).getByRole("button", { name: "Go back to this" }));
    expect(await screen.findByText("Scout is back to version 1")).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Still to set up" })).toBeNull();
  });

  it("reads a failed load as no versions", async () => {
    await show([mine()], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { status: 500, json: { error: "Down." } },
      "GET /api/agents/a-scout/evals": { json: {} },
    });
    expect(await screen.findByText("No versions yet.")).toBeInTheDocument();
    expect(screen.getByText("Nothing is published yet.")).toBeInTheDocument();
  });
});

describe("examples and copying", () => {
  it("adds and removes examples, and lets others copy it", async () => {
    const scout = mine({ examples: [{ request: "Summarise PR 12", outcome: "A summary" }] });
    const saved = (fields: Record<string, unknown>) => ({
      json: { ...scout, agent: { ...scout.agent, ...fields } },
    });
    await show([scout], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-scout/evals": { json: {} },
      "PATCH /api/agents/a-scout": (req) => saved(req.body as Record<string, unknown>) as FakeReply,
      "PUT /api/agents/a-scout/config-sharing": saved({ configShared: true }),
    });
    const examples = screen.getByRole("list", { name: "Examples" });
    expect(within(examples).getByText("“Summarise PR 12”")).toBeInTheDocument();
    const add = screen.getByRole("button", { name: "Add" });
    expect(add).toBeDisabled();
    await userEvent.type(screen.getByRole("textbox", { name: "Request" }), "Fix the header");
    await userEvent.click(add);
    await waitFor(() => expect(within(examples).getAllByRole("listitem")).toHaveLength(2));
    expect(screen.getByRole("textbox", { name: "Request" })).toHaveValue("");
    expect(sent("PATCH", "/api/agents/a-scout")).toEqual([
      {
        examples: [
          { request: "Summarise PR 12", outcome: "A summary" },
          { request: "Fix the header", outcome: "" },
        ],
      },
    ]);

    await userEvent.click(within(examples).getAllByRole("button", { name: "Remove example" })[0]!);
    await waitFor(() => expect(within(examples).getAllByRole("listitem")).toHaveLength(1));
    expect(within(examples).getByText("“Fix the header”")).toBeInTheDocument();

    const copyable = screen.getByRole("switch", { name: "Let others copy it" });
    expect(copyable).not.toBeChecked();
    await userEvent.click(copyable);
    await waitFor(() => expect(copyable).toBeChecked());
    expect(sent("PUT", "/api/agents/a-scout/config-sharing")).toEqual([{ shared: true }]);
  });

  it("offers no more example fields at six", async () => {
    const six = Array.from({ length: 6 }, (_, i) => ({ request: `Ask ${i}`, outcome: "" }));
    await show([mine({ examples: six })], "a-scout", {
      "GET /api/agents/a-scout/config-versions": { json: { versions: [] } },
      "GET /api/agents/a-scout/evals": { json: {} },
    });
    expect(screen.queryByRole("textbox", { name: "Request" })).toBeNull();
  });
});
