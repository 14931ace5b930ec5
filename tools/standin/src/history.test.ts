// Importing Claude Code and Codex sessions from a person's computer into their chat.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { maskSecrets } from "./history.ts";
import { FAILURE, FOLDERS, SESSION } from "./historySeed.ts";
import { freshStandin } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

async function seeded() {
  const seed = await control("POST", "/_control/agents/chat-seed", {});
  const mira = await as(MIRA);
  const base = `/api/agent-chats/${seed.chatId}/history`;
  const on = (path: string, gatewayId = seed.gatewayId) =>
    `${base}${path}${path.includes("?") ? "&" : "?"}gatewayId=${encodeURIComponent(gatewayId)}`;
  const sessions = async (folder: string) =>
    (await mira.call("GET", on(`/sessions?folder=${encodeURIComponent(folder)}`))).body.sessions;
  const importing = (picks: { runtime: string; sessionId: string }[]) =>
    mira.call("POST", `${base}/import`, { gatewayId: seed.gatewayId, sessions: picks });
  return { seed, mira, base, on, sessions, importing };
}

const cc = (sessionId: string) => ({ runtime: "claude-code", sessionId });
const codex = (sessionId: string) => ({ runtime: "codex", sessionId });

describe("history import", () => {
  it("lists the laptop's folders and their sessions, with what was imported and what's new since", async () => {
    const { mira, on, sessions } = await seeded();
    const { folders } = (await mira.call("GET", on("/folders"))).body;
    assert.deepEqual(
      folders.map((f: any) => [f.path, f.claudeCode, f.codex]),
      [
        [FOLDERS.app, 18, 8],
        [FOLDERS.notes, 1, 1],
        [FOLDERS.otherApp, 2, 1],
      ],
    );
    const app = await sessions(FOLDERS.app);
    assert.equal(app.length, 26);
    const times = app.map((s: any) => s.updatedAt);
    assert.deepEqual(times, [...times].sort().reverse());
    const state = (id: string) => {
      const s = app.find((x: any) => x.sessionId === id);
      return [s.imported, s.newTurns, s.messages];
    };
    assert.deepEqual(state(SESSION.unchanged), [true, 0, 8]);
    assert.deepEqual(state(SESSION.appends), [true, 3, 16]);
    assert.deepEqual(state(SESSION.fails), [false, 0, 4]);
    // The other folder that ends in "app" has its own sessions.
    assert.equal((await sessions(FOLDERS.otherApp)).length, 3);
    assert.deepEqual(await sessions("/home/mira/nowhere"), []);
  });

  it("refuses computers it can't read and chats it can't import into, with plain messages", async () => {
    const { seed, mira, base, on } = await seeded();
    const tomas = await as(TOMAS);
    const tomasChat = (await tomas.call("POST", `/api/agents/${seed.agentId}/chat`, {})).body;
    await control("POST", "/_control/gateways", {
      name: "Tomás's laptop",
      owner: "tomas",
      online: true,
    });
    const theirs = (await mira.call("GET", "/api/gateways")).body.find(
      (g: any) => g.name === "Tomás's laptop",
    );
    const cases: [string, Promise<any>, number, string][] = [
      [
        "no history import on the gateway",
        mira.call("GET", on("/folders", seed.gateways.desktop)),
        409,
        "Update Pellmora's gateway on Mira's desktop to import its history.",
      ],
      [
        "offline",
        mira.call("GET", on("/folders", seed.gateways.mini)),
        409,
        "Old mini is offline. Start Pellmora's gateway there to see its history.",
      ],
      [
        "someone else's computer",
        mira.call("GET", on("/folders", theirs.id)),
        403,
        "Tomás's laptop isn't yours: you can only import your own sessions.",
      ],
      [
        "no such computer",
        mira.call("GET", on("/folders", "g-999")),
        404,
        "That computer isn't here.",
      ],
      ["no computer", mira.call("GET", `${base}/folders`), 400, "Say which computer."],
      [
        "a chat with someone else's agent",
        tomas.call("GET", `/api/agent-chats/${tomasChat.id}/history/folders?gatewayId=g-118`),
        403,
        "Only Scout's owner can bring history into its chat.",
      ],
      ["someone else's chat", tomas.call("GET", on("/folders")), 404, "That chat isn't here."],
    ];
    for (const [what, call, status, error] of cases) {
      const reply = await call;
      assert.deepEqual([reply.status, reply.body.error], [status, error], what);
    }
    await control("PUT", "/_control/features", { disable: ["history-import"] });
    const off = await mira.call("GET", on("/folders"));
    assert.deepEqual(
      [off.status, off.body.error],
      [403, "History import isn't turned on in this workspace."],
    );
  });

  it("previews a session's kept turns, with skipped turns, images, steps and why it can't resume", async () => {
    const { mira, on } = await seeded();
    const preview = async (runtime: string, id: string) =>
      (await mira.call("GET", on(`/sessions/${runtime}/${encodeURIComponent(id)}`))).body;

    const long = await preview("claude-code", SESSION.long);
    assert.deepEqual(
      [long.resumable, long.resumeNote, long.skipped, long.turns.length],
      [true, null, 6, 300],
    );
    assert.equal(long.turns[0].prompt, "Next file, please (7 of 306).");
    assert.equal(new Set(long.turns.map((t: any) => t.key)).size, 300);

    const steps = await preview("claude-code", SESSION.steps);
    assert.deepEqual(
      steps.turns.map((t: any) => [t.images, t.steps.length]),
      [
        [1, 11],
        [2, 1],
      ],
    );
    assert.ok(steps.turns[0].replyAt > steps.turns[0].at);

    const other = await preview("codex", SESSION.codex);
    assert.equal(other.resumable, false);
    assert.equal(
      other.resumeNote,
      "Scout runs Claude Code, so it can't pick up a Codex session. Continuing starts a new session with this conversation as context.",
    );
    // The token in its first prompt never leaves the computer.
    assert.ok(!other.turns[0].prompt.includes("ghp_"));
    assert.match(other.turns[0].prompt, /CACHE_TOKEN=••••••/);

    const gone = await mira.call("GET", on(`/sessions/claude-code/${SESSION.codex}`));
    assert.deepEqual(
      [gone.status, gone.body.error],
      [404, "That session isn't on Mira's laptop anymore."],
    );
  });

  it("imports, appends, leaves unchanged and fails per session, in the order asked", async () => {
    const { seed, mira, sessions, importing } = await seeded();
    const reply = await importing([
      cc(SESSION.steps),
      codex(SESSION.appends),
      cc(SESSION.unchanged),
      cc(SESSION.fails),
      cc("no-such-session"),
    ]);
    assert.equal(reply.status, 200);
    const { results } = reply.body;
    assert.deepEqual(
      results.map((r: any) => [r.status, r.error]),
      [
        ["imported", null],
        ["appended", null],
        ["unchanged", null],
        ["failed", FAILURE],
        ["failed", "That session isn't on Mira's laptop anymore."],
      ],
    );
    assert.equal(results[1].conversationId, seed.conversations.appends);
    assert.equal(results[2].conversationId, seed.conversations.unchanged);

    const list = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
    const made = list.find((c: any) => c.id === results[0].conversationId);
    assert.deepEqual(
      [made.title, made.messageCount, made.current, made.imported.runtime, made.imported.skipped],
      ["Fix the flaky upload test", 4, false, "claude-code", 0],
    );
    assert.deepEqual(
      [made.imported.cwd, made.imported.computerName, made.imported.resumable],
      [FOLDERS.app, "Mira's laptop", true],
    );
    assert.equal(list.find((c: any) => c.id === seed.conversations.appends).messageCount, 16);

    // Prompts are the person's, replies the agent's with their steps, at the session's times.
    const page = (
      await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations/${made.id}/messages`)
    ).body;
    assert.deepEqual(
      page.map((m: any) => m.authorMemberId),
      [mira.memberId, seed.agentId, mira.memberId, seed.agentId],
    );
    assert.ok(page[1].body.startsWith("`Read web/e2e/upload.spec.ts`\n"));
    // Imported history isn't the chat's current conversation, starts no run and adds no unread.
    assert.deepEqual((await mira.call("GET", `/api/rooms/${seed.chatId}/messages`)).body, []);
    assert.deepEqual((await control("GET", "/_control/runs")).runs, []);
    const chat = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.id === seed.chatId,
    );
    assert.equal(chat.unread, 0);

    const now = await sessions(FOLDERS.app);
    const flags = (id: string) => {
      const s = now.find((x: any) => x.sessionId === id);
      return [s.imported, s.newTurns];
    };
    assert.deepEqual(flags(SESSION.steps), [true, 0]);
    assert.deepEqual(flags(SESSION.appends), [true, 0]);
    assert.deepEqual(flags(SESSION.fails), [false, 0]);
  });

  it("keeps the latest 300 turns of a long session, masks secrets and appends turns added later", async () => {
    const { seed, mira, importing } = await seeded();
    const [long, ci] = (await importing([cc(SESSION.long), codex(SESSION.codex)])).body.results;
    const list = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
    const made = list.find((c: any) => c.id === long.conversationId);
    assert.deepEqual([made.messageCount, made.imported.skipped], [600, 6]);

    const first = (
      await mira.call(
        "GET",
        `/api/agent-chats/${seed.chatId}/conversations/${ci.conversationId}/messages`,
      )
    ).body[0];
    assert.ok(!first.body.includes("ghp_"), first.body);

    await control("POST", "/_control/history/turns", {
      sessionId: SESSION.long,
      turns: [{ prompt: "That's all of them?", reply: "Yes, all 306 files." }],
    });
    const [again] = (await importing([cc(SESSION.long)])).body.results;
    assert.deepEqual([again.status, again.conversationId], ["appended", long.conversationId]);
    const after = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
    assert.equal(after.find((c: any) => c.id === long.conversationId).messageCount, 602);
  });

  it("plans one-off failures, and takes 1 to 20 sessions at a time", async () => {
    const { importing } = await seeded();
    await control("POST", "/_control/history/fail", {
      sessionId: SESSION.steps,
      error: "Disk full.",
    });
    const once = (await importing([cc(SESSION.steps)])).body.results[0];
    assert.deepEqual([once.status, once.error], ["failed", "Disk full."]);
    assert.equal((await importing([cc(SESSION.steps)])).body.results[0].status, "imported");

    const tooMany = await importing(Array.from({ length: 21 }, () => cc(SESSION.steps)));
    assert.deepEqual(
      [tooMany.status, tooMany.body.error],
      [400, "An import takes at most 20 sessions."],
    );
    assert.equal((await importing([])).status, 400);
  });

  it("takes an import back out, after which the session can be imported again", async () => {
    const { seed, mira, base, sessions } = await seeded();
    const list = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
    const imported = list.find((c: any) => c.id === seed.conversations.unchanged).imported;
    const removed = await mira.call("DELETE", `${base}/imports/${imported.id}`);
    assert.equal(removed.status, 200);
    const left = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
    assert.ok(!left.some((c: any) => c.id === seed.conversations.unchanged));
    const gone = await mira.call(
      "GET",
      `/api/agent-chats/${seed.chatId}/conversations/${seed.conversations.unchanged}/messages`,
    );
    assert.equal(gone.status, 404);
    const s = (await sessions(FOLDERS.app)).find((x: any) => x.sessionId === SESSION.unchanged);
    assert.deepEqual([s.imported, s.newTurns], [false, 0]);
    assert.equal((await mira.call("DELETE", `${base}/imports/${imported.id}`)).status, 404);

    // The current conversation stays: start a new one before taking it out.
    const other = list.find((c: any) => c.id === seed.conversations.appends);
    await mira.call(
      "POST",
      `/api/agent-chats/${seed.chatId}/conversations/${other.id}/continue`,
      {},
    );
    const current = await mira.call("DELETE", `${base}/imports/${other.imported.id}`);
    assert.equal(current.status, 409);
  });
});

describe("masking secrets", () => {
  it("masks keys and tokens by shape and by name, and leaves ordinary text alone", () => {
    const cases: [string, string][] = [
      ["export OPENAI_API_KEY=sk-abcdefghijklmnopqrstuv", "export OPENAI_API_KEY=••••••"],
      ['password: "hunter2hunter2"', 'password: "••••••"'],
      ["use ghp_abcdefghijklmnopqrstuvwxyz0123 here", "use •••••• here"],
      ["AKIAABCDEFGHIJKLMNOP is the key id", "•••••• is the key id"],
      ["the token bucket refills every second", "the token bucket refills every second"],
      ["See sk-short for the skill", "See sk-short for the skill"],
    ];
    for (const [input, want] of cases) assert.equal(maskSecrets(input), want, input);
  });
});
