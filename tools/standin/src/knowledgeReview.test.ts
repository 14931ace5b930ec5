// Knowledge kept checked and decided on: facts reviewed and falling due, bios, proposals from
// agents and from "Save to knowledge", and the workspace's settings.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com"; // a workspace owner
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

describe("knowledge review", () => {
  const s = freshStandin();

  async function people() {
    return { mira: await s.as(MIRA), tomas: await s.as(TOMAS), nelka: await s.as(NELKA) };
  }

  async function page(who: Who, fields: Record<string, unknown> = {}) {
    const made = await who.call("POST", "/api/knowledge/pages", {
      title: "How we deploy",
      body: "Press the button.",
      ...fields,
    });
    assert.equal(made.status, 200, JSON.stringify(made.body));
    return made.body.page as { id: string; version: number };
  }

  const answer = async (who: Who, id: string) =>
    (await who.call("GET", `/api/knowledge/pages/${id}`)).body;

  /** The page's history, newest first, as [version, via, editor]. */
  const history = async (who: Who, id: string) =>
    (await who.call("GET", `/api/knowledge/pages/${id}/history`)).body.revisions.map(
      (r: { version: number; via: string; editedBy: string }) => [r.version, r.via, r.editedBy],
    );

  it("keeps facts checked: added, edited without counting, reviewed, due, removed", async () => {
    const { mira, tomas, nelka } = await people();
    const p = await page(mira, { editPolicy: "owners" });
    const added = await mira.call("POST", `/api/knowledge/pages/${p.id}/entries`, {
      text: " Prod deploys stop at 4pm on Fridays ",
      ownerId: tomas.memberId,
    });
    assert.equal(added.status, 200);
    const id = added.body.entry.id as string;
    assert.equal(
      (await nelka.call("POST", `/api/knowledge/pages/${p.id}/entries`, { text: "Mine" })).status,
      403,
      "only editors add",
    );

    const first = (await answer(nelka, p.id)).entries[0];
    assert.deepEqual(
      [first.text, first.ownerId, first.review, first.evidence, first.validatedBy],
      ["Prod deploys stop at 4pm on Fridays", tomas.memberId, null, "Added", mira.memberId],
    );
    const checkedAt = first.validatedAt;
    await mira.call("PATCH", `/api/knowledge/entries/${id}`, {
      text: "Deploys stop at 4pm",
      ownerId: null,
    });
    const edited = (await answer(mira, p.id)).entries[0];
    assert.deepEqual(
      [edited.text, edited.validatedAt, edited.ownerId],
      ["Deploys stop at 4pm", checkedAt, null],
    );

    // Tomás no longer keeps it and can't edit the page: he may not review it.
    const review = (who: Who, body: unknown) =>
      who.call("POST", `/api/knowledge/entries/${id}/review`, body);
    assert.equal((await review(tomas, { action: "confirm", evidence: "Asked" })).status, 403);
    await mira.call("PATCH", `/api/knowledge/entries/${id}`, {
      text: "Deploys stop at 4pm",
      ownerId: tomas.memberId,
    });

    const due = await s.control("POST", "/_control/knowledge/due", { page: p.id });
    assert.equal(due.due, 1);
    const overview = async (who: Who) => (await who.call("GET", "/api/knowledge")).body;
    const pageRow = (o: any) => o.pages.find((x: { id: string }) => x.id === p.id);
    assert.equal((await answer(tomas, p.id)).entries[0].review, "due");
    assert.deepEqual(
      [(await overview(tomas)).dueForYou, pageRow(await overview(tomas)).dueEntries],
      [1, 1],
    );
    assert.equal((await overview(mira)).dueForYou, 0, "Mira doesn't keep it");

    for (const [body, error] of [
      [{ action: "confirm", evidence: " " }, "Say what you checked."],
      [
        { action: "update", evidence: "Calendar", text: "Deploys stop at 4pm" },
        "The new text is the same as the old.",
      ],
      [{ action: "later", evidence: "x" }, "action is confirm, update or remove."],
    ] as const) {
      const refused = await review(tomas, body);
      assert.deepEqual([refused.status, refused.body.error], [400, error]);
    }
    const updated = await review(tomas, {
      action: "update",
      evidence: "The deploy calendar",
      text: "Deploys stop at 3pm",
    });
    assert.equal(updated.status, 200);
    const now = (await answer(tomas, p.id)).entries[0];
    assert.deepEqual(
      [now.text, now.review, now.validatedBy, now.evidence],
      ["Deploys stop at 3pm", null, tomas.memberId, "The deploy calendar"],
    );
    assert.equal((await overview(tomas)).dueForYou, 0);

    assert.equal(
      (await review(mira, { action: "remove", evidence: "The freeze ended" })).status,
      200,
    );
    assert.deepEqual((await answer(mira, p.id)).entries, []);
    const reviews = (await mira.call("GET", `/api/knowledge/entries/${id}/reviews`)).body.reviews;
    assert.deepEqual(
      reviews.map((r: any) => [r.action, r.beforeText, r.afterText]),
      [
        ["remove", null, null],
        ["update", "Deploys stop at 4pm", "Deploys stop at 3pm"],
      ],
    );
  });

  it("makes an observed fact established once a person checks it", async () => {
    const { mira } = await people();
    const p = await page(mira);
    const { id } = await s.control("POST", "/_control/knowledge/facts", {
      page: "How we deploy",
      text: "Retries stop after three tries",
      context: {
        status: "observed",
        repository: "acme/api",
        commit: "0123456789",
        paths: ["a.ts"],
      },
    });
    const before = (await answer(mira, p.id)).entries[0];
    assert.deepEqual(
      [before.context.status, before.context.kind, before.validatedBy],
      ["observed", "fact", null],
    );
    await mira.call("POST", `/api/knowledge/entries/${id}/review`, {
      action: "confirm",
      evidence: "Read the code",
    });
    assert.equal((await answer(mira, p.id)).entries[0].context.status, "established");
  });

  it("writes bios: the person or an owner, from the version they opened", async () => {
    const { mira, tomas, nelka } = await people();
    const path = `/api/knowledge/bios/${tomas.memberId}`;
    const empty = (await nelka.call("GET", path)).body;
    assert.deepEqual([empty.page, empty.canEdit, empty.responsibilities], [null, false, ""]);
    assert.equal(
      (await nelka.call("PUT", path, { responsibilities: "x", goals: "", more: "" })).status,
      403,
    );

    const hears = await s.listen(nelka);
    const first = await tomas.call("PUT", path, {
      responsibilities: "- Billing",
      goals: "Plans",
      more: "",
    });
    assert.equal(first.body.page.version, 1);
    const bio = (await nelka.call("GET", path)).body;
    assert.deepEqual(
      [bio.responsibilities, bio.goals, bio.page.version],
      ["- Billing", "Plans", 1],
    );
    const row = (await nelka.call("GET", "/api/knowledge")).body.pages.find(
      (p: { kind: string }) => p.kind === "bio",
    );
    assert.deepEqual([row.memberId, row.title], [tomas.memberId, "Tomás Berg"]);
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "knowledge.changed" && e.pageId === bio.page.id));
    hears.close();

    const byOwner = await mira.call("PUT", path, {
      responsibilities: "- Billing",
      goals: "",
      more: "",
      baseVersion: 1,
    });
    assert.equal(byOwner.body.page.version, 2);
    assert.deepEqual(await history(nelka, bio.page.id), [
      [2, "edit", mira.memberId],
      [1, "create", tomas.memberId],
    ]);
    const late = await tomas.call("PUT", path, {
      responsibilities: "x",
      goals: "",
      more: "",
      baseVersion: 1,
    });
    assert.equal(late.status, 409);
  });

  it("decides an agent's proposal: stale when the page moved on, approved with changes", async () => {
    const { mira, tomas, nelka } = await people();
    const p = await page(mira, { editPolicy: "owners" });
    const { id } = await s.control("POST", "/_control/knowledge/proposals", {
      agent: "scout",
      for: "nelka",
      page: p.id,
      body: "Press the button.\nTell #ops.",
      summary: "Mention ops",
      stale: true,
    });
    const scout = (await mira.call("GET", "/api/members")).body.find(
      (m: { handle: string }) => m.handle === "scout",
    );
    const seen = (await answer(nelka, p.id)).proposals[0];
    assert.deepEqual(
      [seen.stale, seen.current.version, seen.agentId, seen.requestedBy, seen.canDecide],
      [true, 1, scout.id, nelka.memberId, false],
    );
    const waiting = (await mira.call("GET", "/api/knowledge")).body;
    assert.deepEqual([waiting.needsYou, waiting.proposals[0].id], [1, id]);
    assert.equal((await tomas.call("GET", "/api/knowledge")).body.needsYou, 0);
    assert.equal(
      (await nelka.call("POST", `/api/knowledge/proposals/${id}/approve`, {})).status,
      403,
    );

    const approved = await mira.call("POST", `/api/knowledge/proposals/${id}/approve`, {
      body: "Press the button.\nTell #ops and #support.",
      title: "  ",
    });
    assert.deepEqual(approved.body, { pageId: p.id });
    const after = (await answer(mira, p.id)).page;
    assert.deepEqual(
      [after.title, after.body, after.version],
      ["How we deploy", "Press the button.\nTell #ops and #support.", 2],
    );
    assert.deepEqual((await history(mira, p.id))[0], [2, "proposal", mira.memberId]);
    assert.equal(
      (await mira.call("POST", `/api/knowledge/proposals/${id}/reject`, {})).status,
      404,
      "decided once",
    );
  });

  it("applies a trusted agent's edit at once where its person could make it", async () => {
    const { mira, tomas } = await people();
    const p = await page(mira, { editPolicy: "owners" });
    const scout = (await mira.call("GET", "/api/members")).body.find(
      (m: { handle: string }) => m.handle === "scout",
    );
    assert.equal(
      (await tomas.call("PUT", "/api/knowledge/settings", { trustedAgentIds: [scout.id] })).status,
      403,
    );
    const set = await mira.call("PUT", "/api/knowledge/settings", { trustedAgentIds: [scout.id] });
    assert.deepEqual(set.body, { reviewDays: 90, trustedAgentIds: [scout.id] });
    const direct = await s.control("POST", "/_control/knowledge/proposals", {
      agent: "scout",
      for: "mira",
      page: p.id,
      body: "Written by Scout.",
    });
    assert.deepEqual(direct, { applied: true, pageId: p.id });
    // Tomás can't edit this page, so for him it is only a proposal.
    const proposed = await s.control("POST", "/_control/knowledge/proposals", {
      agent: "scout",
      for: "tomas",
      page: p.id,
      body: "Tomás's idea.",
    });
    assert.ok(proposed.id);
    assert.equal((await answer(mira, p.id)).page.body, "Written by Scout.");
    assert.deepEqual((await history(mira, p.id))[0], [2, "agent", scout.id]);

    assert.equal(
      (await mira.call("PUT", "/api/knowledge/settings", { reviewDays: 0 })).status,
      400,
    );
    await mira.call("PUT", "/api/knowledge/settings", { reviewDays: 30 });
    assert.deepEqual((await tomas.call("GET", "/api/knowledge")).body.settings, {
      reviewDays: 30,
      trustedAgentIds: [scout.id],
    });
  });

  it("serves a message saved to knowledge as a proposal for a new page in its room", async () => {
    const { tomas, nelka } = await people();
    const rooms = (await tomas.call("GET", "/api/conversations")).body;
    const general = rooms.find((c: { name?: string }) => c.name === "general");
    const posted = await tomas.call("POST", `/api/rooms/${general.id}/messages`, {
      body: "**Billing FAQ**\nRefunds take five days.",
    });
    const messageId = posted.body.id ?? posted.body.message?.id;
    const saved = await tomas.call("POST", `/api/messages/${messageId}/knowledge`, {});
    const { proposalId } = saved.body;

    const waiting = (await tomas.call("GET", "/api/knowledge")).body.proposals;
    assert.deepEqual(
      waiting.map((p: any) => [p.id, p.pageId, p.title, p.sourceMessageId, p.requestedBy, p.stale]),
      [[proposalId, null, "Billing FAQ", messageId, tomas.memberId, false]],
    );
    const turnedDown = await nelka.call("POST", `/api/knowledge/proposals/${proposalId}/reject`, {
      note: "We have one",
    });
    assert.equal(turnedDown.status, 200);
    assert.deepEqual((await tomas.call("GET", "/api/knowledge")).body.proposals, []);

    const again = (await tomas.call("POST", `/api/messages/${messageId}/knowledge`, {})).body;
    const made = await tomas.call(
      "POST",
      `/api/knowledge/proposals/${again.proposalId}/approve`,
      {},
    );
    const shown = await answer(nelka, made.body.pageId);
    assert.deepEqual(
      [shown.page.title, shown.page.roomId, shown.page.fromMessage, shown.page.body],
      ["Billing FAQ", general.id, true, "**Billing FAQ**\nRefunds take five days."],
    );
    assert.deepEqual(await history(nelka, made.body.pageId), [[1, "proposal", tomas.memberId]]);
  });
});
