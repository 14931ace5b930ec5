// An agent's memory: who sees what, the changes people make, episodes, numbers and the recall
// test.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { stem, stems } from "./memory.ts";
import { freshStandin, type Who } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";
const SCOUT = "m-107";
const base = `/api/agents/${SCOUT}`;

async function seeded() {
  const seed = await control("POST", "/_control/agents/chat-seed", {});
  return { seed, mira: await as(MIRA), tomas: await as(TOMAS), nelka: await as(NELKA) };
}

const ids = (list: any[]) => list.map((m) => m.id);
const memories = async (who: Who, history = false) =>
  (await who.call("GET", `${base}/memories${history ? "?history=1" : ""}`)).body as any[];

describe("memory visibility", () => {
  it("gives each person only what they could read, with counts of the rest by scope", async () => {
    const { mira, tomas, nelka } = await seeded();
    const cases: [Who, number, number, Record<string, number>, number][] = [
      [mira, 29, 32, { owner: 0, conversation: 0, project: 0, episode: 0, workspace: 0 }, 0],
      [nelka, 16, 18, { owner: 8, conversation: 2, project: 1, episode: 2, workspace: 0 }, 1],
      [tomas, 13, 15, { owner: 8, conversation: 1, project: 1, episode: 6, workspace: 0 }, 2],
    ];
    for (const [who, live, all, hidden, denialsHidden] of cases) {
      assert.equal((await memories(who)).length, live);
      assert.equal((await memories(who, true)).length, all);
      const { memory } = (await who.call("GET", `${base}/stats`)).body;
      assert.deepEqual(memory.hidden, hidden);
      assert.equal(memory.denials, 3);
      assert.equal(memory.denialsHidden, denialsHidden);
      assert.equal(memory.denialList.length, 3 - denialsHidden);
    }
    const theirs = await memories(tomas, true);
    const seen = ids(theirs);
    // Kept for him, or for everyone, or from #general; not Mira's own, nor from #releases.
    for (const id of ["mem-tomas-billing-heads-up", "mem-tomas-hours", "mem-release-day-v2"]) {
      assert.ok(seen.includes(id), id);
    }
    for (const id of [
      "mem-spend-cap",
      "mem-nelka-reviews",
      "mem-launch-private",
      "mem-billing-flag",
    ]) {
      assert.ok(!seen.includes(id), id);
    }
    // He may change only what he added himself; Mira changes everything.
    assert.deepEqual(
      theirs.filter((m) => m.canChange).map((m) => m.id),
      ["mem-staging-resets"],
    );
    assert.ok((await memories(mira, true)).every((m) => m.canChange));
    const hidden = await tomas.call("PUT", `${base}/memories/mem-spend-cap`, { pinned: true });
    assert.equal(hidden.status, 404);
  });

  it("lists the last 30 days of episodes a person can read, and their details", async () => {
    const { mira, tomas } = await seeded();
    const mine = (await mira.call("GET", `${base}/episodes`)).body;
    assert.equal(mine.length, 8);
    const times = mine.map((e: any) => e.lastActivityAt);
    assert.deepEqual(times, [...times].sort().reverse());
    const sync = mine.find((e: any) => e.id === "ep-release-sync");
    assert.deepEqual(
      [
        sync.kind,
        sync.decisions,
        sync.actions,
        sync.learned,
        sync.people.length,
        sync.summary !== null,
      ],
      ["huddle", 2, 3, 3, 3, true],
    );
    assert.equal(sync.decisionList, undefined);

    const theirs = ids((await tomas.call("GET", `${base}/episodes`)).body);
    assert.deepEqual(theirs, [
      "ep-staging-url",
      "ep-release-sync",
      "ep-release-thread",
      "ep-general-tuesday",
      "ep-freeze-day",
    ]);
    const detail = (await tomas.call("GET", `${base}/episodes/ep-release-sync`)).body;
    assert.deepEqual(detail.actionList[0], {
      task: "Renew the Windows signing certificate",
      owner: "m-105",
    });
    assert.equal(detail.openQuestions.length, 1);
    const closed = await tomas.call("GET", `${base}/episodes/ep-changelog-thread`);
    assert.deepEqual(
      [closed.status, closed.body.error],
      [404, "It's gone, or you can't read it now."],
    );
  });
});

describe("changing memories", () => {
  it("remembers for the owner's requests, or for a non-owner in one conversation they're in", async () => {
    const { seed, mira, tomas } = await seeded();
    const own = await mira.call("POST", `${base}/memories`, { content: "  I'm off on Fridays  " });
    assert.equal(own.status, 200);
    assert.deepEqual(
      [
        own.body.content,
        own.body.scope,
        own.body.source,
        own.body.addedBy,
        own.body.kind,
        own.body.canChange,
      ],
      ["I'm off on Fridays", "owner", "person", mira.memberId, "fact", true],
    );
    assert.equal(ids(await memories(mira))[0], own.body.id);
    const { calls } = await control(
      "GET",
      `/_control/recorded?prefix=${base}/memories&method=POST`,
    );
    assert.deepEqual(
      calls.map((c: any) => [c.memberId, c.body]),
      [[mira.memberId, { content: "  I'm off on Fridays  " }]],
    );

    const kept = await tomas.call("POST", `${base}/memories`, {
      content: "I review billing changes myself.",
      scope: "conversation",
      roomId: seed.rooms.general,
    });
    assert.deepEqual(
      [kept.body.scope, kept.body.requesterId, kept.body.roomId, kept.body.canChange],
      ["conversation", tomas.memberId, seed.rooms.general, true],
    );
    assert.ok(!ids(await memories(await as(NELKA))).includes(kept.body.id));

    const refused: [string, unknown, number][] = [
      ["for everyone", { content: "Ship on Fridays.", scope: "workspace" }, 403],
      ["without a conversation", { content: "Ship on Fridays.", scope: "conversation" }, 400],
      [
        "in a room he isn't in",
        { content: "x", scope: "conversation", roomId: seed.rooms.releases },
        404,
      ],
      ["empty", { content: "   ", scope: "conversation", roomId: seed.rooms.general }, 400],
      [
        "too long",
        { content: "x".repeat(2001), scope: "conversation", roomId: seed.rooms.general },
        400,
      ],
    ];
    for (const [what, body, status] of refused) {
      assert.equal((await tomas.call("POST", `${base}/memories`, body)).status, status, what);
    }
  });

  it("reviews, fixes, pins up to 15, moves between the owner and the workspace, and flags", async () => {
    const { mira, tomas } = await seeded();
    const put = (id: string, body: unknown, who = mira) =>
      who.call("PUT", `${base}/memories/${id}`, body);

    const kept = await put("mem-vault-key", { reviewed: true });
    assert.deepEqual([kept.body.needsReview, kept.body.updatedBy], [false, null]);
    const flagged = await put("mem-node-version", { reviewed: true });
    assert.equal(flagged.body.flaggedBy, null);

    const fixed = await put("mem-node-version", {
      content: "The app builds with Node 20.",
      kind: "fact",
      expiresAt: "2030-01-01T00:00:00Z",
    });
    assert.deepEqual(
      [fixed.body.content, fixed.body.expiresAt, fixed.body.updatedBy],
      ["The app builds with Node 20.", "2030-01-01T00:00:00.000Z", mira.memberId],
    );
    assert.ok(fixed.body.updatedAt > fixed.body.createdAt);
    assert.equal((await put("mem-node-version", { expiresAt: null })).body.expiresAt, null);

    const bad: [string, unknown, number, Who][] = [
      ["a kind it doesn't have", { kind: "rumour" }, 400, mira],
      ["an unreadable expiry", { expiresAt: "soon" }, 400, mira],
      ["empty text", { content: " " }, 400, mira],
      ["someone else's memory", { pinned: true }, 403, tomas],
    ];
    for (const [what, body, status, who] of bad) {
      assert.equal((await put("mem-staging-url", body, who)).status, status, what);
    }
    const replaced = await put("mem-release-day-v2", { content: "Wednesdays again." });
    assert.equal(replaced.status, 409);

    // Five are pinned; ten more fit, the sixteenth doesn't.
    const loose = (await memories(mira)).filter((m) => !m.pinned && !m.expiresAt).map((m) => m.id);
    for (const id of loose.slice(0, 10))
      assert.equal((await put(id, { pinned: true })).status, 200);
    const full = await put(loose[10]!, { pinned: true });
    assert.deepEqual(
      [full.status, full.body.error],
      [409, "Scout already has 15 core memories. Unpin one first."],
    );
    assert.equal((await mira.call("GET", `${base}/stats`)).body.memory.pinned, 15);

    const shared = await mira.call("PATCH", `${base}/memories/mem-spend-cap`, {
      scope: "workspace",
    });
    assert.equal(shared.body.scope, "workspace");
    assert.ok(ids(await memories(tomas)).includes("mem-spend-cap"));
    const scopes: [string, unknown, number, Who][] = [
      ["by a non-owner", { scope: "owner" }, 403, tomas],
      ["to a conversation", { scope: "conversation" }, 400, mira],
    ];
    for (const [what, body, status, who] of scopes) {
      assert.equal(
        (await who.call("PATCH", `${base}/memories/mem-spend-cap`, body)).status,
        status,
        what,
      );
    }
    const kept2 = await mira.call("PATCH", `${base}/memories/mem-nelka-reviews`, {
      scope: "workspace",
    });
    assert.equal(kept2.status, 409);

    const flag = await tomas.call("POST", `${base}/memories/mem-staging-url/flag`);
    assert.deepEqual([flag.body.flaggedBy, flag.body.canChange], [tomas.memberId, false]);
    const seen = (await memories(mira)).find((m) => m.id === "mem-staging-url");
    assert.deepEqual([seen.flaggedBy, seen.canChange], [tomas.memberId, true]);
  });

  it("forgets a memory with its older versions, only for those who may change it", async () => {
    const { mira, tomas } = await seeded();
    assert.equal((await tomas.call("DELETE", `${base}/memories/mem-release-train`)).status, 403);
    assert.equal((await tomas.call("DELETE", `${base}/memories/mem-staging-resets`)).status, 200);
    assert.equal((await mira.call("DELETE", `${base}/memories/mem-release-train`)).status, 200);
    const left = ids(await memories(mira, true));
    for (const id of [
      "mem-release-train",
      "mem-release-day-v2",
      "mem-release-day-v1",
      "mem-staging-resets",
    ]) {
      assert.ok(!left.includes(id), id);
    }
    assert.ok(left.includes("mem-changelog-wiki"));
    assert.equal((await mira.call("DELETE", `${base}/memories/mem-release-train`)).status, 404);
  });

  it("needs the agent-memory feature, and memory-scopes to move a memory", async () => {
    const { mira } = await seeded();
    await control("PUT", "/_control/features", { disable: ["memory-scopes"] });
    const scope = await mira.call("PATCH", `${base}/memories/mem-spend-cap`, {
      scope: "workspace",
    });
    assert.deepEqual(
      [scope.status, scope.body.error],
      [403, "Memory scopes isn't turned on in this workspace."],
    );
    await control("PUT", "/_control/features", { disable: ["agent-memory"] });
    const list = await mira.call("GET", `${base}/memories`);
    assert.deepEqual(
      [list.status, list.body.error],
      [403, "Agent memory isn't turned on in this workspace."],
    );
    const stats = (await mira.call("GET", `${base}/stats`)).body;
    assert.deepEqual(Object.keys(stats), [
      "runsThisWeek",
      "averageSeconds",
      "successRate",
      "recent",
    ]);
  });

  it("adds memories through the control, by names", async () => {
    const { seed, mira } = await seeded();
    const m = await control("POST", "/_control/memories", {
      agentId: "scout",
      content: "Mira likes the import dialog's new review step.",
      roomId: seed.chatId,
      episode: "ep-release-notes-chat",
      addedBy: "mira",
      pinned: true,
    });
    assert.deepEqual(
      [m.source, m.roomId, m.learnedFrom.id, m.addedBy, m.pinned, m.scope],
      ["learned", seed.chatId, "ep-release-notes-chat", mira.memberId, true, "owner"],
    );
    assert.equal(ids(await memories(mira))[0], m.id);
  });
});

describe("numbers", () => {
  it("counts this week's runs, the seeded ones and those made since", async () => {
    const { seed, mira } = await seeded();
    const before = (await mira.call("GET", `${base}/stats`)).body;
    assert.deepEqual(
      [before.runsThisWeek, before.memory.recalledPerRun, before.memory.pinnedMax],
      [23, 4.3, 15],
    );
    await mira.call("POST", `/api/rooms/${seed.chatId}/messages`, { body: "Anything new?" });
    assert.equal((await mira.call("GET", `${base}/stats`)).body.runsThisWeek, 24);
    // An agent without seeded memory has empty numbers.
    const quill = (await mira.call("GET", "/api/agents/m-108/stats")).body;
    assert.deepEqual(quill.memory, {
      pinned: 0,
      pinnedMax: 15,
      hidden: { owner: 0, conversation: 0, project: 0, episode: 0, workspace: 0 },
      recalledPerRun: null,
      denials: 0,
      denialList: [],
      denialsHidden: 0,
    });
  });
});

describe("recall test", () => {
  it("finds matching words by their stems, skipping short and common words", () => {
    const cases: [string, string][] = [
      ["releases", "releas"],
      ["release", "releas"],
      ["notes", "note"],
      ["note", "note"],
      ["uses", "uses"],
      ["shipping", "shipp"],
      ["fixed", "fixed"],
      ["deployed", "deploy"],
      ["tag", "tag"],
    ];
    for (const [word, want] of cases) assert.equal(stem(word), want, word);
    assert.deepEqual(stems("When do the releases go out, and what about Release-notes?"), [
      "releas",
      "release-not",
    ]);
    assert.deepEqual(stems("Где staging.atlas.dev? Tomás"), ["где", "staging.atlas.dev", "tomá"]);
  });

  const test = (who: Who, body: unknown) => who.call("POST", `${base}/memory/test`, body);

  it("gives core memories, the best 12 matches, and leaves out what the asker can't have", async () => {
    const { seed, mira, tomas } = await seeded();
    const general = seed.rooms.general;
    const hers = (
      await test(mira, {
        askerId: mira.memberId,
        roomId: general,
        message: "When do releases go out?",
      })
    ).body;
    assert.deepEqual(
      [hers.notInRoom, hers.all, hers.total, hers.core.items.length, hers.matchedTotal],
      [false, false, 25, 5, 5],
    );
    // Ones that match, then the newest to make up 12.
    assert.equal(hers.matched.items.length + hers.alsoGiven.items.length, 12);
    assert.deepEqual(
      hers.leftOut.items.map((i: any) => [i.memoryId, i.reason]),
      [["mem-tomas-billing-heads-up", "Kept for Tomás in #general"]],
    );

    const asked = {
      askerId: tomas.memberId,
      roomId: general,
      message: "When is the launch date for releases?",
    };
    const answer = (await test(mira, asked)).body;
    // Few enough for him that a run gets every one it may have.
    assert.deepEqual([answer.all, answer.total, answer.alsoGiven.items.length], [true, 12, 9]);
    assert.deepEqual(
      answer.core.items.map((i: any) => i.memoryId),
      ["mem-release-train"],
    );
    assert.deepEqual(
      answer.matched.items.map((i: any) => i.memoryId),
      ["mem-tomas-billing-heads-up", "mem-away-december"],
    );
    const left = Object.fromEntries(answer.leftOut.items.map((i: any) => [i.memoryId, i.reason]));
    assert.equal(left["mem-launch-private"], "From #releases, which Tomás can't read");
    assert.equal(
      left["mem-notes-lead-import"],
      "From Mira's private chat with Scout, which Tomás can't read",
    );
    // A core memory he may not have is left out even though it doesn't match.
    assert.equal(left["mem-mira-bullets"], "Mira's own: only Mira's requests get it");
    assert.equal(answer.prompt[0], "What Scout remembers:");
    assert.equal(answer.prompt[1], `- (core) ${answer.core.items[0].content}`);
    assert.equal(answer.prompt.length, 13);

    // Asked again, the same answer; Tomás himself doesn't see what he can't read.
    assert.deepEqual((await test(mira, asked)).body, answer);
    const his = (await test(tomas, asked)).body;
    assert.equal(his.leftOut.items.length, 0);
    assert.equal(his.leftOut.unseen, answer.leftOut.items.length);
  });

  it("marks memories from a private place when the run is somewhere wider, and not there", async () => {
    const { seed, mira } = await seeded();
    const ask = (roomId: string) =>
      test(mira, { askerId: mira.memberId, roomId, message: "Any emoji in the notes?" });
    const wide = (await ask(seed.rooms.general)).body;
    const item = wide.matched.items.find((i: any) => i.memoryId === "mem-no-emoji");
    assert.equal(item.privateFrom, "#releases");
    assert.ok(wide.prompt.some((l: string) => l.includes("(private: from #releases")));
    const there = (await ask(seed.rooms.releases)).body;
    assert.equal(
      there.matched.items.find((i: any) => i.memoryId === "mem-no-emoji").privateFrom,
      null,
    );
  });

  it("says when the asker isn't in the room, and gives everything when there are few", async () => {
    const { seed, mira, tomas } = await seeded();
    const away = (
      await test(mira, { askerId: tomas.memberId, roomId: seed.rooms.releases, message: "notes" })
    ).body;
    assert.deepEqual([away.notInRoom, away.total, away.core.items], [true, 0, []]);

    for (const content of [
      "Quill exports icons as SVG.",
      "Quill's owner is Tomás.",
      "Icons live in design/.",
    ]) {
      await control("POST", "/_control/memories", {
        agentId: "quill",
        content,
        scope: "workspace",
      });
    }
    const few = (
      await mira.call("POST", "/api/agents/m-108/memory/test", {
        askerId: mira.memberId,
        roomId: seed.rooms.general,
        message: "Where do the icons go?",
      })
    ).body;
    assert.deepEqual(
      [few.all, few.total, few.matched.items.length, few.alsoGiven.items.length],
      [true, 3, 2, 1],
    );

    const wrong: [unknown, number][] = [
      [{ askerId: "m-999", roomId: seed.rooms.general, message: "x" }, 404],
      [{ askerId: tomas.memberId, roomId: "r-999", message: "x" }, 404],
    ];
    for (const [body, status] of wrong) assert.equal((await test(mira, body)).status, status);
  });
});
