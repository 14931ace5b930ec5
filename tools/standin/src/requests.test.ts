// Request cards' records: made by the controls with their system messages, answered over REST.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

const ACCESS = {
  folders: [
    { path: "src", edit: true },
    { path: "docs", edit: false },
  ],
  commands: ["Bash(npm test:*)"],
  web: ["github.com"],
};

describe("owner asks", () => {
  it("are listed with canDecide for the target only, and allow only what was asked", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const miraHears = await listen(mira);
    const { ask, message } = await control("POST", "/_control/owner-asks", {
      room: "general",
      agent: "scout",
      requester: "tomas",
      target: "mira",
      question: "May Scout read the repo for Tomás?",
      access: ACCESS,
    });
    assert.equal(ask.summary, "edit access to src, read access to docs, npm test and github.com");
    assert.equal(message.system.event, "owner_ask");
    assert.equal(message.system.status, "open");
    await miraHears.settle();
    assert.ok(miraHears.events.some((e) => e.type === "permissions.changed"));
    assert.equal((await mira.call("GET", "/api/owner-asks")).body.asks[0].canDecide, true);
    assert.equal((await tomas.call("GET", "/api/owner-asks")).body.asks[0].canDecide, false);
    assert.deepEqual((await (await as(NELKA)).call("GET", "/api/owner-asks")).body.asks, []);

    const decide = (who: typeof mira, body: unknown) =>
      who.call("POST", `/api/owner-asks/${ask.id}/decide`, body);
    const refused: [typeof mira, unknown, number][] = [
      [tomas, { action: "reply", text: "yes" }, 403],
      [
        mira,
        { action: "allow", access: { folders: [{ path: "/etc", edit: false }] }, scope: "request" },
        400,
      ],
      [
        mira,
        { action: "allow", access: { folders: [{ path: "docs", edit: true }] }, scope: "request" },
        400,
      ],
      [mira, { action: "allow", access: { commands: ["Bash(*)"] }, scope: "request" }, 400],
      [mira, { action: "allow", access: {}, scope: "request" }, 400],
      [mira, { action: "allow", access: ACCESS, scope: "forever" }, 400],
      [mira, { action: "reply" }, 400],
    ];
    for (const [who, body, status] of refused) {
      assert.equal((await decide(who, body)).status, status, JSON.stringify(body));
    }
    const allowed = await decide(mira, {
      action: "allow",
      access: { folders: [{ path: "src", edit: false }], commands: [], web: ["github.com"] },
      scope: "conversation",
    });
    assert.equal(allowed.status, 200);
    assert.equal(allowed.body.status, "allowed");
    assert.equal(allowed.body.outcome, "Mira allowed read access to src and github.com");
    assert.equal(allowed.body.canDecide, false);
    assert.equal((await decide(mira, { action: "decline" })).status, 409);
    const line = (await mira.call("GET", `/api/messages/${message.id}/thread`)).body.root;
    assert.equal(line.system.status, "allowed");
    assert.equal(line.system.outcome, "Mira allowed read access to src and github.com");
    miraHears.close();
  });

  it("a question waiting for the requester's confirmation is sent, or cancelled, by them only", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const { ask } = await control("POST", "/_control/owner-asks", {
      kind: "question",
      requester: "mira",
      target: "tomas",
      status: "pending_confirm",
      question: "Which launch date did you agree with the printer?",
    });
    assert.equal(
      (await tomas.call("POST", `/api/owner-asks/${ask.id}/confirm`, { send: true })).status,
      403,
    );
    const sent = await mira.call("POST", `/api/owner-asks/${ask.id}/confirm`, { send: true });
    assert.equal(sent.body.status, "open");
    assert.equal((await tomas.call("GET", "/api/owner-asks")).body.asks[0].canDecide, true);
    const declined = await tomas.call("POST", `/api/owner-asks/${ask.id}/decide`, {
      action: "decline",
      text: "Not mine to say",
    });
    assert.equal(declined.body.outcome, "Tomás declined: Not mine to say");
    assert.equal((await mira.call("POST", `/api/owner-asks/${ask.id}/cancel`)).status, 409);
  });
});

describe("cross-posts, held knowledge, check-backs", () => {
  it("posts in the target for the requester, as the agent, with where it came from", async () => {
    const mira = await as(MIRA);
    const { item, message } = await control("POST", "/_control/cross-posts", {
      room: "general",
      agent: "scout",
      requester: "mira",
      target: "design",
      what: "the release notes",
      preview: "Release 1.4 is out.",
    });
    assert.deepEqual(
      [item.status, item.targetLabel, item.bringIn, message.system.crossPost.id],
      ["pending_confirm", "#design", true, item.id],
    );
    assert.equal(
      (await (await as(TOMAS)).call("POST", `/api/cross-posts/${item.id}/confirm`, { post: true }))
        .status,
      403,
    );
    const posted = await mira.call("POST", `/api/cross-posts/${item.id}/confirm`, { post: true });
    assert.equal(posted.body.status, "posted");
    const design = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "design",
    );
    const last = (await mira.call("GET", `/api/rooms/${design.id}/messages`)).body.at(-1);
    assert.equal(last.id, posted.body.postedMessageId);
    assert.deepEqual(last.postedFor, { requesterId: mira.memberId, fromLabel: "#general" });
    assert.equal(
      (await mira.call("POST", `/api/cross-posts/${item.id}/confirm`, { post: false })).status,
      409,
    );
  });

  it("held knowledge is the requester's to share or discard; its line follows", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const hears = await listen(tomas);
    const { item, message } = await control("POST", "/_control/held", {
      room: "general",
      agent: "scout",
      requester: "tomas",
      kind: "change",
      title: "Deploy runbook",
      pageId: "page-1",
      text: "Adds the rollback step.",
    });
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "knowledge.held"));
    assert.deepEqual(
      (await tomas.call("GET", "/api/knowledge/held")).body.map((h: any) => h.id),
      [item.id],
    );
    assert.deepEqual((await mira.call("GET", "/api/knowledge/held")).body, []);
    assert.equal((await mira.call("POST", `/api/knowledge/held/${item.id}/share`)).status, 403);
    assert.equal((await tomas.call("POST", `/api/knowledge/held/${item.id}/share`)).status, 200);
    assert.equal((await tomas.call("POST", `/api/knowledge/held/${item.id}/discard`)).status, 409);
    const line = (await tomas.call("GET", `/api/messages/${message.id}/thread`)).body.root;
    assert.equal(line.system.status, "shared");
    hears.close();
  });

  it("a check-back is cancelled by who asked for it or the agent's managers", async () => {
    const [mira, tomas, nelka] = [await as(MIRA), await as(TOMAS), await as(NELKA)];
    const make = () =>
      control("POST", "/_control/followups", {
        room: "general",
        agent: "scout",
        askedBy: "tomas",
        dueAt: "2030-05-01T09:00:00Z",
        note: "See if the build is green.",
      });
    const first = await make();
    assert.equal(first.message.system.followup.status, "pending");
    assert.equal(
      (await nelka.call("POST", `/api/followups/${first.item.id}/cancel`, {})).status,
      403,
    );
    assert.equal(
      (await tomas.call("POST", `/api/followups/${first.item.id}/cancel`, {})).status,
      200,
    );
    const line = (await tomas.call("GET", `/api/messages/${first.message.id}/thread`)).body.root;
    assert.deepEqual(
      [line.system.followup.status, line.system.followup.cancelledBy],
      ["cancelled", tomas.memberId],
    );
    const second = await make();
    assert.equal(
      (await mira.call("POST", `/api/followups/${second.item.id}/cancel`, {})).status,
      200,
      "Mira owns Scout",
    );
  });
});

describe("capability requests", () => {
  it("each kind takes only its own answers, from a decider, once", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const make = async (fields: Record<string, unknown>) =>
      (
        await control("POST", "/_control/capability-requests", {
          room: "general",
          agent: "scout",
          ...fields,
        })
      ).item;
    const install = await make({
      kind: "install",
      what: "ffmpeg",
      installCommand: "sudo apt-get install -y \\\n  ffmpeg",
    });
    const got = await mira.call("GET", `/api/capability-requests/${install.id}?kinds=connection`);
    assert.equal(got.body.canDecide, true);
    assert.equal(got.body.installCommand, "sudo apt-get install -y \\\n  ffmpeg");
    assert.equal(
      (await tomas.call("GET", `/api/capability-requests/${install.id}`)).body.canDecide,
      false,
    );

    const decide = (who: typeof mira, id: string, body: unknown) =>
      who.call("POST", `/api/capability-requests/${id}/decide?kinds=connection`, body);
    assert.equal((await decide(tomas, install.id, { action: "installed" })).status, 403);
    assert.equal((await decide(mira, install.id, { action: "grant", text: "x" })).status, 400);
    assert.equal((await decide(mira, install.id, { action: "retry" })).status, 409);
    const installed = await decide(mira, install.id, { action: "installed" });
    assert.deepEqual(
      [installed.body.status, installed.body.decision],
      ["allowed", "Marked as installed"],
    );
    assert.equal((await decide(mira, install.id, { action: "retry" })).status, 200);
    assert.equal((await decide(mira, install.id, { action: "dismiss" })).status, 409);

    const access = await make({ kind: "access", what: "Deploy to staging" });
    assert.equal((await decide(mira, access.id, { action: "grant", text: "" })).status, 400);
    const granted = await decide(mira, access.id, {
      action: "grant",
      text: "Deploy to staging only",
      expiresAt: null,
    });
    assert.deepEqual(
      [granted.body.status, granted.body.decision],
      ["granted", "Granted: Deploy to staging only"],
    );

    const denials = await make({
      kind: "denials",
      denials: [{ tool: "Bash", summary: "npm run lint", rule: "Bash(npm run lint:*)" }],
    });
    const allowed = await decide(mira, denials.id, {
      action: "allow",
      rules: ["Bash(npm run lint:*)"],
    });
    assert.equal(allowed.body.decision, "Allowed always: Bash(npm run lint:*)");

    const connection = await make({
      kind: "connection",
      connection: { name: "Linear", description: "Issues" },
    });
    assert.equal(
      (await mira.call("GET", `/api/capability-requests/${connection.id}`)).status,
      404,
      "without kinds=connection",
    );
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const room = await decide(mira, connection.id, { action: "grant", rooms: [general.id] });
    assert.equal(room.body.decision, "Granted Linear in #general");
    const messages = (await mira.call("GET", `/api/rooms/${general.id}/messages`)).body;
    const card = messages.find((m: any) => m.system?.requestId === connection.id);
    assert.equal(card.system.status, "granted");
  });
});

describe("guidelines and the answering agent", () => {
  it("saves, clears and refuses a guideline over 4,000 characters, telling the room", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const hears = await listen(tomas);
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const path = `/api/rooms/${general.id}/guideline`;
    assert.equal((await mira.call("PUT", path, { text: "x".repeat(4001) })).status, 400);
    const saved = await mira.call("PUT", path, { text: "x".repeat(4000) });
    assert.equal(saved.status, 200);
    assert.equal(saved.body.guideline.updatedBy, mira.memberId);
    const cleared = await mira.call("PUT", path, { text: "" });
    assert.equal(cleared.body.guideline, null);
    await hears.settle();
    const updates = hears.events.filter((e) => e.type === "conversation.updated");
    assert.equal(updates.length, 2);
    const lines = hears.events
      .filter((e) => e.type === "message.created")
      .map((e) => e.message.system);
    assert.deepEqual(
      lines.map((s) => [s.event, s.actorId, s.cleared]),
      [
        ["guideline_updated", mira.memberId, false],
        ["guideline_updated", mira.memberId, true],
      ],
    );
    hears.close();
  });

  it("sets the answering agent only to an agent the chooser may use", async () => {
    const [mira, nelka] = [await as(MIRA), await as(NELKA)];
    const members = (await mira.call("GET", "/api/members")).body;
    const scout = members.find((m: any) => m.handle === "scout");
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const path = `/api/rooms/${general.id}/responder`;
    await control("PATCH", "/_control/agents/scout", { shareMode: "private" });
    assert.equal((await nelka.call("PUT", path, { agentId: scout.id })).status, 403);
    const set = await mira.call("PUT", path, { agentId: scout.id });
    assert.equal(set.body.answerAgentId, scout.id);
    const unset = await mira.call("PUT", path, { agentId: null });
    assert.equal(unset.body.answerAgentId, null);
    assert.equal((await mira.call("PUT", path, { agentId: mira.memberId })).status, 400);
  });
});

describe("public link requests", () => {
  it("posts the request's card in a room and keeps its status with the link's", async () => {
    await control("POST", "/_control/files/seed", {});
    await control("PUT", "/_control/capabilities", { publicLinks: true });
    const mira = await as(MIRA);
    const link = await control("POST", "/_control/files/link-request", {
      fileId: "file-report",
      agent: "Scout",
      days: 30,
      room: "general",
    });
    assert.deepEqual(link.message.system, {
      event: "public_link_request",
      linkId: link.id,
      linkStatus: "pending",
      agentId: link.createdBy,
    });
    const hears = await listen(mira);
    const approved = await mira.call("POST", `/api/public-links/${link.id}/approve`, {
      expiresAt: new Date(Date.now() + 7 * 86_400_000).toISOString(),
      allowDownload: false,
      confirmPrivate: false,
    });
    assert.equal(approved.status, 200);
    await hears.settle();
    const update = hears.events.find(
      (e) => e.type === "message.updated" && e.message.id === link.message.id,
    );
    assert.equal(update.message.system.linkStatus, "active");
    hears.close();
  });
});
