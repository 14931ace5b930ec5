// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import {
  DEFAULT_BUDGET,
  agentChoices,
  budgetNumber,
  createRequest,
  editorHeading,
  noAgentText,
  previewRequest,
  reviewDisabled,
  reviewProblem,
  saveBlocked,
  saveDraft,
  secretsStep,
  startingDraft,
  startsWithSessionsOpen,
  updateRequest,
  type AutomationDraft,
} from "./editor";
import { makeAutomation, makeRun } from "./testing";

const ready = (over: Partial<AutomationDraft> = {}): AutomationDraft => ({
  ...startingDraft({ roomId: "r1", firstAgentId: "agent-1", here: "Europe/Berlin" }),
  name: "  Morning digest ",
  instructions: " Sum up yesterday. \n",
  ...over,
});

describe("starting values", () => {
  it("starts a new one empty with the defaults", () => {
    const draft = startingDraft({ roomId: "r1", firstAgentId: "agent-2", here: "Asia/Tokyo" });
    expect(draft).toEqual({
      roomId: "r1",
      authoringThreadId: null,
      name: "",
      agentId: "agent-2",
      instructions: "",
      destination: "main",
      when: "manual",
      schedule: { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" },
      timeZone: "Asia/Tokyo",
      webhook: false,
      signed: false,
      keepSession: false,
      failureLimit: 3,
      budgetOn: false,
      budget: DEFAULT_BUDGET,
    });
    expect(startsWithSessionsOpen(draft)).toBe(false);
  });

  it("takes the thread a proposal names as the one it was made in", () => {
    const draft = startingDraft({
      proposal: { roomId: "r9", authoringThreadId: "t7", definition: { name: "Triage" } },
      here: "UTC",
    });
    expect(draft).toMatchObject({ authoringThreadId: "t7", destination: "authoring" });
  });

  it("takes a proposal made in a thread with its answers going there", () => {
    const draft = startingDraft({
      proposal: {
        roomId: "r9",
        definition: { name: "Triage", schedule: { kind: "interval", minutes: 30 } },
      },
      authoringThreadId: "t1",
      firstAgentId: "agent-1",
      here: "UTC",
    });
    expect(draft).toMatchObject({
      roomId: "r9",
      authoringThreadId: "t1",
      name: "Triage",
      destination: "authoring",
      when: "schedule",
      schedule: { kind: "interval", minutes: 30 },
    });
  });

  it("takes an automation's values, its hook's signing and opens the extra part", () => {
    const automation = makeAutomation({
      schedule: null,
      webhook: true,
      hook: { signed: true, held: 0, hint: "x1" },
      failureLimit: 5,
      budget: { period: "day", runs: null, minutes: 30, action: "pause" },
      authoringThreadId: "t2",
      destination: "authoring",
    });
    const draft = startingDraft({ automation, here: "UTC" });
    expect(draft).toMatchObject({
      roomId: "r1",
      authoringThreadId: "t2",
      when: "manual",
      timeZone: "Europe/Berlin",
      webhook: true,
      signed: true,
      budgetOn: true,
      budget: { period: "day", runs: null, minutes: 30, action: "pause" },
      destination: "authoring",
    });
    expect(startsWithSessionsOpen(draft)).toBe(true);
  });

  it.each<[Partial<AutomationDraft>, boolean]>([
    [{ keepSession: true }, true],
    [{ failureLimit: 1 }, true],
    [{ budgetOn: true }, true],
    [{}, false],
  ])("opens sessions, failures and budget for %j: %s", (over, open) => {
    expect(startsWithSessionsOpen(ready(over))).toBe(open);
  });
});

describe("budget numbers", () => {
  it.each<[string, number | null]>([
    ["250000", 100_000],
    ["100000", 100_000],
    ["50", 50],
    ["1,200 runs", 1200],
    ["", null],
    ["0", null],
    ["000", null],
    ["abc", null],
    ["-5", 5],
    ["4.5", 45],
  ])("%j stores %s", (text, value) => {
    expect(budgetNumber(text)).toBe(value);
  });
});

describe("Review", () => {
  it.each<[string, Partial<AutomationDraft>, boolean, boolean]>([
    ["ready", {}, false, false],
    ["busy", {}, true, true],
    [
      "a budget with both limits empty",
      { budgetOn: true, budget: { ...DEFAULT_BUDGET, runs: null, minutes: null } },
      false,
      true,
    ],
    [
      "a budget with only minutes",
      { budgetOn: true, budget: { ...DEFAULT_BUDGET, runs: null, minutes: 60 } },
      false,
      false,
    ],
    [
      "no limits while the budget is off",
      { budgetOn: false, budget: { ...DEFAULT_BUDGET, runs: null, minutes: null } },
      false,
      false,
    ],
  ])("is disabled when %s: %s", (_name, over, busy, disabled) => {
    expect(reviewDisabled(ready(over), busy)).toBe(disabled);
  });

  it.each<[Partial<AutomationDraft>, string | null]>([
    [{ roomId: null, name: "", agentId: null, instructions: "" }, "Pick its room."],
    [{ name: "   ", agentId: null, instructions: "" }, "Give it a name."],
    [{ agentId: null, instructions: "" }, "Pick an agent."],
    [{ instructions: " \n " }, "Say what it should do."],
    [{}, null],
  ])("checks %j first: %s", (over, problem) => {
    expect(reviewProblem(ready(over))).toBe(problem);
  });

  it("sends the trimmed definition: no schedule unless on one, no budget unless on", () => {
    const draft = ready({ authoringThreadId: "t1" });
    expect(previewRequest(draft, "a1")).toEqual({
      name: "Morning digest",
      agentId: "agent-1",
      instructions: "Sum up yesterday.",
      destination: "main",
      schedule: null,
      timeZone: "Europe/Berlin",
      webhook: false,
      keepSession: false,
      failureLimit: 3,
      budget: null,
      roomId: "r1",
      authoringThreadId: "t1",
      automationId: "a1",
    });
    const scheduled = previewRequest(ready({ when: "schedule", budgetOn: true }));
    expect(scheduled.schedule).toEqual({ kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" });
    expect(scheduled.budget).toEqual(DEFAULT_BUDGET);
    expect(scheduled).not.toHaveProperty("automationId");
  });

  it("leaves both save buttons off while the review has problems", () => {
    const preview = { summary: "", nextRuns: [], prompt: "" };
    expect(saveBlocked({ ...preview, problems: ["It has no agent."] })).toBe(true);
    expect(saveBlocked({ ...preview, problems: [] })).toBe(false);
    expect(saveBlocked(null)).toBe(true);
  });
});

describe("saving", () => {
  it.each<[Partial<AutomationDraft>, boolean]>([
    [{ webhook: true, signed: true }, true],
    [{ webhook: true, signed: false }, false],
    // Signing is kept for later but means nothing without a webhook.
    [{ webhook: false, signed: true }, false],
  ])("creates %j with signed %s", (over, signed) => {
    expect(createRequest(ready(over), true, "p1")).toMatchObject({
      signed,
      tryOnce: true,
      proposalId: "p1",
      roomId: "r1",
    });
  });

  it("sends signed with an update only with a webhook", () => {
    expect(updateRequest(ready({ webhook: true, signed: false }))).toHaveProperty("signed", false);
    expect(updateRequest(ready({ webhook: false, signed: true }))).not.toHaveProperty("signed");
  });

  function fakeClient() {
    const saved = makeAutomation({ revision: 2 });
    return {
      create: vi.fn(async () => ({
        automation: saved,
        secrets: { url: "https://hooks/x", signingSecret: "s3cret" },
        trial: makeRun({ trigger: "trial" }),
      })),
      update: vi.fn(async () => ({ automation: saved, secrets: null })),
      run: vi.fn(async () => makeRun({ trigger: "trial" })),
    };
  }

  it("creates a new one with the proposal and says it is set up", async () => {
    const client = fakeClient();
    const result = await saveDraft(client, ready(), { proposalId: "p1", tryOnce: false });
    expect(client.create).toHaveBeenCalledWith(
      expect.objectContaining({ proposalId: "p1", tryOnce: false }),
    );
    expect(result.toast).toBe("Morning digest is set up");
    expect(result.secrets?.signingSecret).toBe("s3cret");
  });

  it.each<[number, string]>([
    [1, "Saved Morning digest (revision 2)"],
    [2, "Saved Morning digest"],
  ])("updates an edit (revision %i before) and tries it once", async (before, toast) => {
    const client = fakeClient();
    const editing = makeAutomation({ revision: before });
    const result = await saveDraft(client, ready(), { editing, tryOnce: true });
    expect(client.update).toHaveBeenCalledWith("a1", expect.any(Object));
    expect(client.run).toHaveBeenCalledWith("a1", true);
    expect(result.toast).toBe(toast);
    expect(result.trial?.trigger).toBe("trial");
  });

  it("keeps a good save when only the trial after it fails", async () => {
    const client = fakeClient();
    client.run.mockRejectedValueOnce(new ApiError("Its agent is offline.", 409));
    const result = await saveDraft(client, ready(), { editing: makeAutomation(), tryOnce: true });
    expect(result.automation.revision).toBe(2);
    expect(result.trial).toBeNull();
    expect(result.trialError).toBe("Its agent is offline.");
  });

  it("lets a failed save throw with the server's message", async () => {
    const client = fakeClient();
    client.update.mockRejectedValueOnce(new ApiError("Name taken.", 422));
    await expect(
      saveDraft(client, ready(), { editing: makeAutomation(), tryOnce: true }),
    ).rejects.toThrow("Name taken.");
    expect(client.run).not.toHaveBeenCalled();
  });
});

describe("the webhook step", () => {
  it.each<[string | null, boolean]>([
    [null, true],
    ["https://hooks/x", false],
  ])("with the saved URL %s warns it is shown only now: %s", (url, onlyNow) => {
    const automation = makeAutomation({ hook: { url, signed: true, held: 0 } });
    const step = secretsStep(automation, { url: "https://hooks/x", signingSecret: "s3cret" });
    expect(step).toEqual({
      title: "Its webhook",
      intro:
        "Calls to this URL run Morning digest, with what they send. Keep it secret: anyone with it can set it off.",
      url: "https://hooks/x",
      signingSecret: "s3cret",
      onlyNow,
    });
  });

  it("has no signing secret for an unsigned hook", () => {
    expect(secretsStep(makeAutomation(), { url: "u" }).signingSecret).toBeNull();
  });
});

describe("the editor's header", () => {
  it.each<[Parameters<typeof editorHeading>[0], { title: string; room: string }]>([
    [
      { step: "secrets", automation: { name: "X" }, roomName: "ops" },
      { title: "Its webhook", room: "#ops" },
    ],
    [
      { step: "review", automation: { name: "X" }, roomName: "ops" },
      { title: "Edit X", room: "#ops · Review" },
    ],
    [
      { step: "edit", fromProposal: true },
      { title: "Save the proposed automation", room: "A room" },
    ],
    [{ step: "review" }, { title: "New automation", room: "A room · Review" }],
  ])("%j", (input, heading) => {
    expect(editorHeading(input)).toEqual(heading);
  });
});

describe("agents offered", () => {
  const agents = [
    { id: "a", name: "Ada", usable: true, online: true },
    { id: "b", name: "Bo", usable: true, online: false },
    { id: "c", name: "Cy", usable: false },
    { id: "d", name: "Dee", usable: true, job: true },
    { id: "e", name: "Eve", usable: true, hidden: true },
  ];

  it("offers usable agents that are neither job agents nor hidden, offline ones marked", () => {
    expect(agentChoices(agents, null, null)).toEqual([
      { id: "a", label: "Ada" },
      { id: "b", label: "Bo · offline" },
    ]);
  });

  it("keeps to the room's members in a private room, and keeps the current agent", () => {
    const room = { private: true, memberIds: ["b"] };
    expect(agentChoices(agents, room, "c").map((a) => a.id)).toEqual(["b", "c"]);
    expect(noAgentText(true)).toBe("Add an agent to this room first.");
    expect(noAgentText(false)).toBe("No agent is shared with you.");
  });
});
