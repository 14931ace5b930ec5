import type { Approval } from "../../lib/live";
import { member } from "../../lib/live/testing";
import {
  aboutRows,
  approvalLine,
  chatComposer,
  chatFacts,
  chatNote,
  chatStatus,
  chatSubtitle,
  elsewhere,
  emptyChatText,
  importAllowed,
  memoryButtonLabel,
  shortComputerName,
  startersOf,
  withoutResets,
  DEFAULT_STARTERS,
  type ChatFacts,
  type FactsInput,
} from "./logic";

const mira = member({ id: "m-mira", displayName: "Mira Okafor" });
const laptop = { id: "g-1", name: "Mira's laptop", online: true };

/** Scout, Mira's, on her laptop; the viewer is Mira unless said otherwise. */
function facts(agent: Record<string, unknown> = {}, input: Partial<FactsInput> = {}): ChatFacts {
  return chatFacts({
    agent: member({
      id: "a-scout",
      kind: "agent",
      displayName: "Scout",
      handle: "scout",
      agent: {
        ownerMemberId: "m-mira",
        gatewayId: "g-1",
        runtime: "claude-code",
        purpose: "Research and release notes",
        ...agent,
      },
    }),
    viewerId: "m-mira",
    owner: mira,
    gateway: laptop,
    approval: false,
    running: false,
    canUse: true,
    manages: true,
    ...input,
  });
}
const asTomas = (agent: Record<string, unknown> = {}, input: Partial<FactsInput> = {}) =>
  facts(agent, { viewerId: "m-tomas", manages: false, ...input });
const removed = chatFacts({
  agent: undefined,
  viewerId: "m-mira",
  owner: undefined,
  gateway: undefined,
  approval: false,
  running: true,
  canUse: true,
  manages: true,
});

describe("the status pill", () => {
  it.each([
    ["no agent", removed, "removed"],
    [
      "a run here waits for approval, even while another runs",
      facts({}, { approval: true, running: true }),
      "approval",
    ],
    ["a running run", facts({}, { running: true }), "working"],
    ["online", facts(), "ready"],
    ["computer offline", facts({}, { gateway: { ...laptop, online: false } }), "offline"],
    ["no computer", facts({ gatewayId: null }, { gateway: undefined }), "offline"],
  ])("%s", (_, f, status) => {
    expect(chatStatus(f)).toBe(status);
  });
});

describe("the subtitle", () => {
  it.each([
    [
      "the owner's Claude Code agent",
      facts(),
      false,
      "Private chat · only you can see this · Research and release notes",
    ],
    [
      "someone else's Codex agent",
      asTomas({ runtime: "codex" }),
      false,
      "Private chat · only you can see this · Research and release notes · Codex · Mira's",
    ],
    [
      "an ACP agent under its own name",
      facts({ runtime: "acp", acp: { name: "Goose" } }),
      false,
      "Private chat · only you can see this · Research and release notes · Goose",
    ],
    [
      "no purpose, owner unknown",
      asTomas({ purpose: "  " }, { owner: undefined }),
      false,
      "Private chat · only you can see this",
    ],
    ["a removed agent", removed, false, "Private chat · only you can see this"],
    ["compact", asTomas({ runtime: "codex" }), true, "Private chat · Research and release notes"],
    ["compact without a purpose", facts({ purpose: "" }), true, "Private chat"],
  ])("%s", (_, f, compact, text) => {
    expect(chatSubtitle(f, compact)).toBe(text);
  });
});

describe("where it runs", () => {
  it.each([
    ["Mira's laptop", "laptop"],
    ["Mira’s laptop", "laptop"],
    ["Tomás's Mira's mini", "mini"],
    ["Old mini", "Old mini"],
    ["Mira's ", "Mira's"],
    ["  build box  ", "build box"],
  ])("%s is called %s", (name, short) => {
    expect(shortComputerName(name)).toBe(short);
  });

  it("says whose computer and what access in the empty chat", () => {
    expect(emptyChatText(facts({ accessLevel: "edit" }))).toBe(
      "Only you can see this chat. Scout answers every message here — no @ needed — and can " +
        "read the rooms you're in to find context. It runs on your laptop with edit access.",
    );
    expect(emptyChatText(asTomas())).toMatch(/It runs on Mira's laptop with read-only access\.$/);
    expect(emptyChatText(facts({ gatewayId: null }, { gateway: undefined }))).toMatch(
      /It isn't set up on a computer yet, so it can't answer until you pick one in its settings\.$/,
    );
    expect(emptyChatText(asTomas({ gatewayId: null }, { gateway: undefined }))).toMatch(
      /so it can't answer until Mira sets one up\.$/,
    );
  });

  it("offers the agent's own starters, else the three defaults", () => {
    expect(startersOf(facts({ starters: ["  Draft the notes ", "", 4] }))).toEqual([
      "Draft the notes",
    ]);
    expect(startersOf(facts({ starters: [] }))).toEqual(DEFAULT_STARTERS);
    expect(startersOf(facts())).toEqual(DEFAULT_STARTERS);
  });
});

describe("the note above the composer", () => {
  it.each([
    [
      "removed",
      removed,
      "locked",
      "This agent was removed. You can still read this chat, but nobody will answer.",
    ],
    [
      "no longer shared",
      asTomas({}, { canUse: false }),
      "locked",
      "Scout isn't shared with you anymore. You can still read this chat; ask Mira to share it again.",
    ],
    [
      "no computer, the owner",
      facts({ gatewayId: null }, { gateway: undefined }),
      "waiting",
      "Scout has no computer yet. Pick one in its settings; messages wait until then.",
    ],
    [
      "no computer, someone else",
      asTomas({ gatewayId: null }, { gateway: undefined }),
      "waiting",
      "Scout has no computer yet. Ask Mira to set one up; messages wait until then.",
    ],
    [
      "offline, the owner",
      facts({}, { gateway: { ...laptop, online: false } }),
      "waiting",
      "Scout is offline — it'll start when your laptop is back.",
    ],
    [
      "offline, someone else",
      asTomas({}, { gateway: { ...laptop, online: false } }),
      "waiting",
      "Scout is offline — it'll start when Mira's laptop is back.",
    ],
  ])("%s", (_, f, kind, text) => {
    expect(chatNote(f)).toEqual({ kind, text });
  });

  it("says nothing while the agent can answer, busy or not", () => {
    expect(chatNote(facts())).toBeNull();
    expect(chatNote(facts({}, { running: true, approval: true }))).toBeNull();
  });
});

describe("the composer", () => {
  it.each([
    [
      "offline comes first",
      removed,
      true,
      true,
      "You're offline. Sending is paused until you reconnect.",
    ],
    [
      "an agent the viewer can't use",
      asTomas({}, { canUse: false }),
      false,
      true,
      "This chat is read-only.",
    ],
    ["a removed agent", removed, false, false, "This chat is read-only."],
    ["a past conversation", facts(), false, true, "Continue this conversation to reply in it."],
  ])("is disabled: %s", (_, f, offline, pastOpen, placeholder) => {
    expect(chatComposer(f, { offline, pastOpen })).toEqual({ disabled: true, placeholder });
  });

  it("takes messages that wait for an offline or missing computer", () => {
    for (const f of [facts(), facts({ gatewayId: null }, { gateway: undefined })]) {
      expect(chatComposer(f, { offline: false, pastOpen: false })).toEqual({
        disabled: false,
        placeholder: "Ask Scout anything…",
      });
    }
  });
});

describe("importing history", () => {
  it.each([
    ["the owner who can use it", facts(), true, true],
    ["without the server's feature", facts(), false, false],
    ["someone else", asTomas(), true, false],
    ["the owner, no longer able to use it", facts({}, { canUse: false }), true, false],
    ["a job agent", facts({ job: "status_reporter" }), true, false],
    ["a removed agent", removed, true, false],
  ])("%s", (_, f, feature, allowed) => {
    expect(importAllowed(f, feature)).toBe(allowed);
  });
});

it("names the memory button with what's new from this chat", () => {
  expect(memoryButtonLabel("Scout", 0)).toBe("What Scout remembers here");
  expect(memoryButtonLabel("Scout", 3)).toBe("What Scout remembers here: 3 new from this chat");
});

it("leaves the resets out of the list and keeps the list itself when there are none", () => {
  const plain = [{ kind: "message" }, { kind: "system", system: { event: "joined" } }];
  expect(withoutResets(plain)).toBe(plain);
  const reset = { kind: "system", system: { event: "chat_reset" } };
  expect(withoutResets([plain[0]!, reset, plain[1]!])).toEqual(plain);
});

describe("what waits from elsewhere", () => {
  const approval = (fields: Partial<Approval["run"]>, text?: string, where?: string): Approval => ({
    run: { id: "r-1", agentMemberId: "a-scout", status: "approval", ...fields },
    text,
    where,
  });

  it("keeps this agent's items from conversations the store doesn't have", () => {
    const items = [
      approval({ id: "seen", roomId: "c-general" }),
      approval({ id: "hidden", roomId: "c-private" }),
      approval({ id: "other-agent", roomId: "c-private", agentMemberId: "a-quill" }),
      approval({ id: "nowhere" }),
    ];
    const kept = elsewhere(
      items,
      "a-scout",
      (a) => ({ agentId: a.run.agentMemberId, roomId: a.run.roomId }),
      (id) => id === "c-general",
    );
    expect(kept.map((a) => a.run.id)).toEqual(["hidden", "nowhere"]);
  });

  it.each([
    [
      "where and the request as plain text",
      approval({}, "Please **ship** the [notes](https://x.test)", "#launch"),
      "Tomás asks Scout in #launch: “Please ship the notes”",
    ],
    ["no place", approval({}, "Hi"), "Tomás asks Scout: “Hi”"],
    ["no text", approval({}, "", "#launch"), "Tomás asks Scout in #launch"],
    [
      "140 characters, an emoji counted as one",
      approval({}, "😀".repeat(150)),
      `Tomás asks Scout: “${"😀".repeat(140)}”`,
    ],
  ])("reads an approval: %s", (_, a, line) => {
    expect(approvalLine(a, "Tomás", "Scout")).toBe(line);
  });
});

describe("about this agent", () => {
  const rows = (f: ChatFacts) => Object.fromEntries(aboutRows(f).map((r) => [r.label, r.text]));

  it("describes the owner's own agent", () => {
    const about = aboutRows(
      facts({
        accessLevel: "edit",
        workdir: "~/code/app/",
        model: "opus",
        permissionMode: "ask",
        sessionMode: "visible",
        requireApproval: true,
      }),
    );
    expect(about).toEqual([
      { label: "Owner", text: "You" },
      { label: "Computer", text: "Mira's laptop · online", dot: "online" },
      { label: "Access", text: "Edit in ~/code/app/" },
      { label: "Purpose", text: "Research and release notes" },
      { label: "Runs with", text: "Claude Code · opus" },
      { label: "Permission", text: "Asks you in Pellmora for anything beyond its access" },
      { label: "Sessions", text: "Background Claude Code sessions you can open" },
    ]);
  });

  it("describes someone else's agent, with the owner's approval", () => {
    expect(
      rows(
        asTomas(
          { permissionMode: "ask", requireApproval: true, runtime: "acp", acp: { name: "Goose" } },
          { gateway: { ...laptop, online: false } },
        ),
      ),
    ).toEqual({
      Owner: "Mira Okafor",
      Computer: "Mira's laptop · offline",
      Access: "Read-only",
      Purpose: "Research and release notes",
      "Runs with": "Goose (ACP)",
      Permission: "Asks Mira in Pellmora for anything beyond its access",
      Sessions: "One-off runs, out of sight",
      Approval: "Mira approves each request first",
    });
  });

  it.each([
    ["full access never asks", { permissionMode: "ask", accessLevel: "full" }],
    ["deny mode", { permissionMode: "deny" }],
  ])("denies what is beyond its access: %s", (_, agent) => {
    expect(rows(facts(agent)).Permission).toBe("Anything beyond its access is denied");
  });

  it("has nothing yet where nothing is set", () => {
    const about = rows(facts({ purpose: "", runtime: "codex" }, { gateway: undefined }));
    expect(about).toMatchObject({ Computer: "None yet", Purpose: "—", "Runs with": "Codex" });
  });
});
