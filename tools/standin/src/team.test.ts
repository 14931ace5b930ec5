// The stand-in's own rules for rooms, people, Activity, search and shared threads, tried over
// HTTP against a fresh server per test.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

describe("rooms", () => {
  it("deletes only with the room's exact name, with or without one #, and only for its creator or an owner", async () => {
    const [mira, nelka] = await Promise.all([as(MIRA), as(NELKA)]);
    const made = await nelka.call("POST", "/api/rooms", {
      name: "launch-plan",
      topic: "",
      private: false,
      memberIds: [mira.memberId],
    });
    assert.equal(made.status, 200);
    const id = made.body.id;
    const refused = await (
      await as(TOMAS)
    ).call("DELETE", `/api/rooms/${id}`, {
      confirmName: "launch-plan",
    });
    assert.equal(refused.status, 403, "Tomás may see the public room, not delete it");
    for (const wrong of ["Launch-plan", "##launch-plan", "launch", "", "# launch-plan"]) {
      const r = await nelka.call("DELETE", `/api/rooms/${id}`, { confirmName: wrong });
      assert.equal(r.status, 400, `"${wrong}" must not delete`);
      assert.equal(r.body.error, "Type launch-plan to confirm.");
    }
    const gone = await nelka.call("DELETE", `/api/rooms/${id}`, { confirmName: "  #launch-plan " });
    assert.equal(gone.status, 200);
    assert.equal((await mira.call("GET", `/api/rooms/${id}/pins`)).status, 404);

    const other = await nelka.call("POST", "/api/rooms", {
      name: "side-room",
      private: false,
      memberIds: [mira.memberId],
    });
    const tomas = await as(TOMAS);
    await tomas.call("POST", `/api/rooms/${other.body.id}/join`);
    const notCreator = await tomas.call("DELETE", `/api/rooms/${other.body.id}`, {
      confirmName: "side-room",
    });
    assert.equal(notCreator.status, 403);
    // Mira owns Atlas, so she may.
    const owner = await mira.call("DELETE", `/api/rooms/${other.body.id}`, {
      confirmName: "side-room",
    });
    assert.equal(owner.status, 200);
  });

  it("refuses bad and taken names the way the create dialog shows them", async () => {
    const mira = await as(MIRA);
    const cases: [string, number, string][] = [
      ["", 400, "Give it a name."],
      ["launch-", 400, "End it with a letter or number."],
      ["Launch Plan", 400, "Lowercase letters, numbers and dashes only."],
      ["general", 409, "#general is taken. Try another."],
    ];
    for (const [name, status, error] of cases) {
      const r = await mira.call("POST", "/api/rooms", { name, private: false });
      assert.deepEqual([r.status, r.body.error], [status, error], name);
    }
  });

  it("keeps a private room's events, listing and messages to its members", async () => {
    const [mira, tomas, nelka] = await Promise.all([as(MIRA), as(TOMAS), as(NELKA)]);
    const [miraHears, nelkaHears] = await Promise.all([listen(mira), listen(nelka)]);
    const room = await mira.call("POST", "/api/rooms", {
      name: "offsite",
      private: true,
      memberIds: [tomas.memberId],
    });
    await mira.call("POST", `/api/rooms/${room.body.id}/messages`, { body: "Lisbon, in May." });
    await mira.call("PATCH", `/api/rooms/${room.body.id}`, { topic: "Plans", color: "amber" });
    await miraHears.settle();
    const about = (events: any[]) =>
      events.filter(
        (e) => e.conversation?.id === room.body.id || e.message?.roomId === room.body.id,
      );
    assert.equal(about(nelkaHears.events).length, 0);
    assert.ok(about(miraHears.events).some((e) => e.type === "message.created"));
    assert.equal((await nelka.call("GET", `/api/rooms/${room.body.id}/messages`)).status, 404);
    assert.equal((await nelka.call("POST", `/api/rooms/${room.body.id}/join`)).status, 404);
    const browse = await nelka.call("GET", "/api/rooms/browse");
    assert.ok(!browse.body.some((r: any) => r.id === room.body.id));
    const found = await nelka.call("GET", "/api/search?q=lisbon");
    assert.equal(found.body.total, 0);
    assert.equal((await tomas.call("GET", "/api/search?q=lisbon")).body.total, 1);

    // Removing is for the creator or an owner; the one removed is told it's gone.
    const tomasHears = await listen(tomas);
    const byTomas = await tomas.call(
      "DELETE",
      `/api/rooms/${room.body.id}/members/${mira.memberId}`,
    );
    assert.equal(byTomas.status, 403);
    await mira.call("DELETE", `/api/rooms/${room.body.id}/members/${tomas.memberId}`);
    await tomasHears.settle();
    assert.ok(
      tomasHears.events.some(
        (e) => e.type === "conversation.removed" && e.conversationId === room.body.id,
      ),
    );
    for (const l of [miraHears, nelkaHears, tomasHears]) l.close();
  });

  it("moves a room into Birch Studio and says what came along", async () => {
    const [mira, tomas, nelka] = await Promise.all([as(MIRA), as(TOMAS), as(NELKA)]);
    const room = await mira.call("POST", "/api/rooms", {
      name: "roadmap",
      private: false,
      memberIds: [tomas.memberId, nelka.memberId],
    });
    const id = room.body.id;
    const first = await tomas.call("POST", `/api/rooms/${id}/messages`, { body: "Q3 first." });
    await nelka.call("POST", `/api/rooms/${id}/messages`, { body: "Icons by June." });
    await mira.call("POST", `/api/rooms/${id}/messages`, {
      body: "Noted",
      parentId: first.body.id,
    });
    await mira.call("POST", `/api/messages/${first.body.id}/pin`);

    const notHers = await nelka.call("POST", `/api/rooms/${id}/move`, {
      targetWorkspaceId: "w-birch",
      archiveOriginal: true,
    });
    assert.equal(notHers.status, 403);
    const nowhere = await mira.call("POST", `/api/rooms/${id}/move`, {
      targetWorkspaceId: "w-cedar",
      archiveOriginal: true,
    });
    assert.equal(nowhere.status, 404);

    const moved = await mira.call("POST", `/api/rooms/${id}/move`, {
      targetWorkspaceId: "w-birch",
      archiveOriginal: true,
    });
    assert.equal(moved.status, 200);
    assert.deepEqual(
      { ...moved.body, room: { name: moved.body.room.name } },
      {
        room: { name: "roadmap" },
        workspaceName: "Birch Studio",
        messages: 3,
        formerAuthors: 1, // Nelka isn't in Birch Studio
        originalArchived: true,
        skipped: {
          agents: [],
          runs: 0,
          automations: 0,
          apps: 0,
          polls: 0,
          voiceCalls: 0,
          scheduledMessages: 0,
          savedMessages: 0,
        },
      },
    );
    const there = await mira.call("GET", "/api/conversations", undefined, "w-birch");
    const copy = there.body.find((c: any) => c.id === moved.body.room.id);
    assert.equal(copy.pinCount, 1);
    const messages = await mira.call("GET", `/api/rooms/${copy.id}/messages`, undefined, "w-birch");
    const nelkas = messages.body.find((m: any) => m.body === "Icons by June.");
    assert.deepEqual(nelkas.formerAuthor?.displayName, "Nelka Dev");
    assert.equal(nelkas.authorMemberId, null);
    const original = await mira.call("GET", "/api/conversations?archived=1");
    assert.ok(original.body.some((c: any) => c.id === id));
  });

  it("lists pins as entries, newest first, and counts them on the room", async () => {
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const a = await mira.call("POST", `/api/rooms/${general.id}/messages`, { body: "First" });
    const b = await mira.call("POST", `/api/rooms/${general.id}/messages`, { body: "Second" });
    await tomas.call("POST", `/api/messages/${a.body.id}/pin`);
    await new Promise((done) => setTimeout(done, 5));
    await mira.call("POST", `/api/messages/${b.body.id}/pin`);
    const pins = await mira.call("GET", `/api/rooms/${general.id}/pins`);
    assert.deepEqual(
      pins.body.map((p: any) => [p.messageId, p.message.body, p.pinnedBy]),
      [
        [b.body.id, "Second", mira.memberId],
        [a.body.id, "First", tomas.memberId],
      ],
    );
    const after = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.id === general.id,
    );
    assert.equal(after.pinCount, 2);
    assert.deepEqual([after.notify, after.notifyChosen, after.icon], ["mentions", false, "hash"]);
  });
});

describe("direct messages", () => {
  it("lets only the group's creator archive, restore and delete it", async () => {
    const [mira, tomas, nelka] = await Promise.all([as(MIRA), as(TOMAS), as(NELKA)]);
    const group = await mira.call("POST", "/api/dms", {
      memberIds: [tomas.memberId, nelka.memberId],
    });
    const again = await mira.call("POST", "/api/dms", {
      memberIds: [nelka.memberId, tomas.memberId, mira.memberId],
    });
    assert.equal(again.body.id, group.body.id, "the same people open the same group");
    const id = group.body.id;
    assert.equal((await tomas.call("POST", `/api/dms/${id}/archive`)).status, 403);
    assert.equal((await mira.call("POST", `/api/dms/${id}/archive`)).status, 200);
    const archived = await tomas.call("GET", "/api/dms/archived");
    assert.deepEqual(
      archived.body.map((c: any) => c.id),
      [id],
    );
    assert.equal((await tomas.call("POST", `/api/dms/${id}/restore`)).status, 403);
    const restored = await mira.call("POST", `/api/dms/${id}/restore`);
    assert.equal(restored.body.archivedAt, null);
    assert.equal((await tomas.call("DELETE", `/api/dms/${id}`)).status, 403);
    assert.equal((await mira.call("DELETE", `/api/dms/${id}`)).status, 200);
    assert.equal((await tomas.call("GET", `/api/rooms/${id}/messages`)).status, 404);
  });
});

describe("people", () => {
  it("saves the profile, refuses what it can't keep, and tells the workspaces", async () => {
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const hears = await listen(tomas);
    const saved = await mira.call("PATCH", "/api/me", {
      name: " Mira O. ",
      title: "Founder",
      pronouns: "she/her",
      timeZone: "Asia/Kolkata",
      about: "Backend.",
    });
    assert.equal(saved.status, 200);
    assert.deepEqual(
      [saved.body.user.name, saved.body.user.timeZone, saved.body.member.displayName],
      ["Mira O.", "Asia/Kolkata", "Mira O."],
    );
    const bad: [Record<string, unknown>, string][] = [
      [{ name: "  " }, "Enter your name."],
      [{ timeZone: "Mars/Olympus" }, "Mars/Olympus isn't a time zone this server knows."],
      [{ about: "x".repeat(501) }, "About is up to 500 characters."],
      [{ status: { emoji: "🗓️", text: "x".repeat(101) } }, "A status is up to 100 characters."],
    ];
    for (const [body, error] of bad) {
      const r = await mira.call("PATCH", "/api/me", body);
      assert.deepEqual([r.status, r.body.error], [400, error]);
    }
    await hears.settle();
    const update = hears.events.find(
      (e) => e.type === "member.updated" && e.member.id === mira.memberId,
    );
    assert.equal(update?.member.title, "Founder");
    hears.close();
  });

  it("keeps a photo's bytes as sent and answers 413 above the cap", async () => {
    const mira = await as(MIRA);
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 255, 13, 10]);
    const form = () => {
      const f = new FormData();
      f.append("file", new Blob([bytes], { type: "image/png" }), "picture.png");
      return f;
    };
    const off = await mira.send("/api/me/photo", form());
    assert.equal(off.status, 400, "no file storage yet");
    await control("PUT", "/_control/capabilities", { files: true });
    const put = await mira.send("/api/me/photo", form());
    assert.equal(put.status, 200);
    const served = await fetch(put.body.member.photoUrl);
    assert.deepEqual(new Uint8Array(await served.arrayBuffer()), bytes);

    const big = new FormData();
    big.append(
      "file",
      new Blob([new Uint8Array(5 * 1024 * 1024 + 1)], { type: "image/png" }),
      "big.png",
    );
    assert.equal((await mira.send("/api/me/photo", big)).status, 413);

    const removed = await mira.call("DELETE", "/api/me/photo");
    assert.equal(removed.body.member.photoUrl, null);
  });

  it("answers presence and statuses that the controls set", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    await control("PUT", "/_control/people/presence", { online: [TOMAS], away: ["nelka-dev"] });
    const presence = await mira.call("GET", "/api/members/presence");
    assert.deepEqual(presence.body.onlineMemberIds, [tomas.memberId]);
    assert.equal(presence.body.awayMemberIds.length, 1);
    await control("PUT", "/_control/people/status", {
      email: TOMAS,
      status: { emoji: "🗓️", text: "In a meeting" },
      expiresInMinutes: 60,
    });
    const members = await mira.call("GET", "/api/members");
    const status = members.body.find((m: any) => m.id === tomas.memberId).status;
    assert.equal(status.text, "In a meeting");
    assert.ok(Date.parse(status.expiresAt) > Date.now() + 59 * 60_000);
  });
});

describe("activity", () => {
  it("counts a mention, and reading it takes it off Activity and the room", async () => {
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    await mira.call("POST", `/api/rooms/${general.id}/read`);
    const before = (await mira.call("GET", "/api/inbox/counts")).body;
    const m = await tomas.call("POST", `/api/rooms/${general.id}/messages`, {
      body: "@mira-okafor can you look?",
    });
    // Neither an @mention inside a word nor one followed by a dash is a mention.
    await tomas.call("POST", `/api/rooms/${general.id}/messages`, {
      body: "mail x@mira-okafor and @mira-okafor-2",
    });
    const counts = (await mira.call("GET", "/api/inbox/counts")).body;
    assert.deepEqual([counts.all - before.all, counts.me - before.me], [1, 1]);
    const list = await mira.call("GET", "/api/inbox?filter=me");
    assert.deepEqual(list.body.items[0].reasons, ["mention"]);
    assert.equal(list.body.items[0].unread, true);
    const room = () =>
      mira
        .call("GET", "/api/conversations")
        .then((r) => r.body.find((c: any) => c.id === general.id));
    assert.equal((await room()).mentions, 1);

    const after = await mira.call("POST", "/api/inbox/read", { messageIds: [m.body.id] });
    assert.deepEqual([after.body.all, after.body.me], [before.all, before.me]);
    assert.equal((await room()).mentions, 0);
    const again = await mira.call("POST", "/api/inbox/read", { messageIds: [m.body.id] });
    assert.equal(again.body.all, before.all, "reading twice changes nothing");
    const unread = await mira.call("POST", "/api/inbox/unread", { messageId: m.body.id });
    assert.equal(unread.body.all, before.all + 1);
  });

  it("a followed thread counts others' replies, never the viewer's own", async () => {
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const root = await mira.call("POST", `/api/rooms/${general.id}/messages`, { body: "Root" });
    await tomas.call("POST", `/api/rooms/${general.id}/messages`, {
      body: "First reply",
      parentId: root.body.id,
    });
    // Mira started it, so she follows it now.
    assert.deepEqual((await mira.call("GET", `/api/inbox/threads/${root.body.id}`)).body, {
      following: true,
      muted: false,
    });
    await mira.call("POST", `/api/rooms/${general.id}/messages`, {
      body: "My own reply",
      parentId: root.body.id,
    });
    const threads = (await mira.call("GET", "/api/inbox/threads")).body.threads;
    const card = threads.find((t: any) => t.root.id === root.body.id);
    assert.deepEqual([card.replyCount, card.unread], [2, 1]);
    assert.equal((await mira.call("GET", "/api/inbox/counts")).body.threads, 1);
    const read = await mira.call("POST", `/api/inbox/threads/${root.body.id}/read`, {});
    assert.equal(read.body.threads, 0);

    await mira.call("PUT", `/api/inbox/threads/${root.body.id}`, { muted: true });
    const muted = (await mira.call("GET", "/api/inbox/threads")).body.threads;
    assert.ok(!muted.some((t: any) => t.root.id === root.body.id));
  });

  it("saves with a reminder, marks done, and moves between the lists", async () => {
    const mira = await as(MIRA);
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const m = await mira.call("POST", `/api/rooms/${general.id}/messages`, { body: "Keep this" });
    const remindAt = new Date(Date.now() + 3_600_000).toISOString();
    const saved = await mira.call("PUT", `/api/inbox/saved/${m.body.id}`, { remindAt });
    assert.deepEqual(saved.body.reminder, { remindAt });
    const past = await mira.call("PATCH", `/api/inbox/saved/${m.body.id}`, {
      remindAt: new Date(Date.now() - 1000).toISOString(),
    });
    assert.equal(past.status, 400);
    const done = await mira.call("PATCH", `/api/inbox/saved/${m.body.id}`, { done: true });
    assert.ok(done.body.doneAt);
    assert.deepEqual((await mira.call("GET", "/api/inbox/saved/ids")).body.ids, []);
    const lists = await Promise.all([
      mira.call("GET", "/api/inbox/saved?done=0"),
      mira.call("GET", "/api/inbox/saved?done=1"),
    ]);
    assert.deepEqual(
      lists.map((l) => l.body.items.length),
      [0, 1],
    );
    await mira.call("DELETE", `/api/inbox/saved/${m.body.id}`);
    assert.equal((await mira.call("GET", "/api/inbox/counts")).body.saved, 0);
  });
});

describe("search and sharing", () => {
  it("finds by from:@handle and plain text, never treating the query as a pattern", async () => {
    const seed = await control("POST", "/_control/people/seed");
    const mira = await as(MIRA);
    const from = await mira.call("GET", `/api/search?q=${encodeURIComponent("from:@nelka")}`);
    // Her reply in #general, then her older note in #design; nothing by anyone else.
    assert.deepEqual(
      from.body.results.map((r: any) => r.message.body),
      [
        "The launch checklist lives in the design doc, section three.",
        "New icon sketches are in the shared folder.",
      ],
    );
    assert.equal(from.body.results[0].message.id, seed.replyId);
    const tomas = await as(TOMAS);
    const notInDesign = await tomas.call(
      "GET",
      `/api/search?q=${encodeURIComponent("from:@nelka")}`,
    );
    assert.equal(notInDesign.body.total, 1, "Tomás isn't in #design");
    const both = await mira.call(
      "GET",
      `/api/search?q=${encodeURIComponent("from:@nelka design")}`,
    );
    assert.equal(both.body.total, 1);
    for (const q of ["(", "[a-", "launch (", ".*"]) {
      const r = await mira.call("GET", `/api/search?q=${encodeURIComponent(q)}`);
      assert.equal(r.status, 200, q);
    }
    assert.equal((await mira.call("GET", "/api/search?q=.*")).body.total, 0);
  });

  it("a link to a private thread needs the workspace's links on and a confirmation", async () => {
    const { ids } = await control("POST", "/_control/conversation/seed");
    const mira = await as(MIRA);
    const root = await mira.call("POST", `/api/rooms/${ids["secret-plans"]}/messages`, {
      body: "The venue list",
    });
    const path = `/api/messages/${root.body.id}/public-links`;
    const expiresAt = new Date(Date.now() + 7 * 86_400_000).toISOString();
    const preview = await mira.call("GET", `/api/messages/${root.body.id}/share/preview`);
    assert.equal(preview.body.lastMessageId, root.body.id);
    assert.equal(preview.body.private, true);
    const body = { expiresAt, fileIds: [], lastMessageId: preview.body.lastMessageId };
    assert.equal((await mira.call("POST", path, body)).status, 403, "links are off");
    await control("PUT", "/_control/capabilities", { publicLinks: true });
    const hears = await listen(mira);
    assert.equal((await mira.call("POST", path, body)).status, 400, "not confirmed");
    const made = await mira.call("POST", path, { ...body, confirmPrivate: true });
    assert.equal(made.body.status, "active");
    const page = await fetch(made.body.url);
    assert.match(await page.text(), /The venue list/);
    const revoked = await mira.call("POST", `/api/public-links/${made.body.id}/revoke`, {});
    assert.deepEqual([revoked.body.status, revoked.body.url], ["revoked", null]);
    assert.equal((await fetch(made.body.url)).status, 404);
    await hears.settle();
    assert.equal(hears.events.filter((e) => e.type === "links.changed").length, 2);
    const nelka = await as(NELKA);
    assert.equal((await nelka.call("GET", path)).status, 404, "outsiders can't see its links");
    hears.close();
  });
});

describe("controls", () => {
  it("holds a request until released, so an older answer can arrive after a newer one", async () => {
    const mira = await as(MIRA);
    await control("POST", "/_control/delay-next", {
      hold: true,
      path: "/api/search",
      query: { q: "welcome" },
    });
    const order: string[] = [];
    const slow = mira.call("GET", "/api/search?q=welcome").then(() => order.push("slow"));
    await mira.call("GET", "/api/search?q=atlas").then(() => order.push("fast"));
    while ((await control("GET", "/_control/delays")).held < 1);
    assert.deepEqual(await control("POST", "/_control/delay-release"), { released: 1 });
    await slow;
    assert.deepEqual(order, ["fast", "slow"]);
  });
});
