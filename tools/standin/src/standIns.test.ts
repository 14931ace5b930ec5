// Stand-ins: one per person, seen by nobody else, their times, away and previews.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const inMs = (ms: number) => new Date(Date.now() + ms).toISOString();
const HOUR = 3_600_000;
const PLAN = {
  mode: "away",
  waitMinutes: 30,
  places: ["room_mentions", "dms", "group_dms", "threads"],
  instructions: "",
  awayNote: "",
};

describe("stand-ins", () => {
  const s = freshStandin();

  /** Mira's first computer ("Mira's laptop", offline in the seed). */
  async function laptop(mira: Who): Promise<string> {
    const { body } = await mira.call("GET", "/api/gateways");
    return body.find((g: { ownerMemberId: string }) => g.ownerMemberId === mira.memberId).id;
  }

  async function create(mira: Who, extra: Record<string, unknown> = {}) {
    const made = await mira.call("POST", "/api/stand-ins", {
      gatewayId: await laptop(mira),
      defaults: PLAN,
      ...extra,
    });
    assert.equal(made.status, 200, JSON.stringify(made.body));
    return made.body.member.id as string;
  }

  it("makes one per person, and nobody else sees, lists, hears of or mentions it", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const miraHears = await s.listen(mira);
    const tomasHears = await s.listen(tomas);

    const agentId = await create(mira);
    const again = await mira.call("POST", "/api/stand-ins", {
      gatewayId: await laptop(mira),
      defaults: PLAN,
    });
    assert.deepEqual([again.status, again.body.error], [409, "You already have a stand-in."]);
    assert.deepEqual((await mira.call("GET", "/api/stand-ins/mine")).body, { agentId });
    assert.deepEqual((await tomas.call("GET", "/api/stand-ins/mine")).body, {});

    const listed = async (who: Who) =>
      (await who.call("GET", "/api/members")).body.some((m: { id: string }) => m.id === agentId);
    assert.equal(await listed(mira), true);
    assert.equal(await listed(tomas), false);
    const mine = (await mira.call("GET", "/api/members")).body.find(
      (m: { id: string }) => m.id === agentId,
    );
    assert.equal(mine.agent.job, "stand_in");
    assert.equal(mine.agent.ownerMemberId, mira.memberId);

    // Even brought into #general by a control, others don't hear of it or set it off.
    await s.control("PATCH", `/_control/agents/${agentId}`, { rooms: ["general"] });
    const general = (await tomas.call("GET", "/api/conversations")).body.find(
      (c: { name?: string }) => c.name === "general",
    );
    const handle = mine.handle as string;
    await tomas.call("POST", `/api/rooms/${general.id}/messages`, { body: `@${handle} hi` });
    const { runs } = await s.control("GET", "/_control/runs");
    assert.equal(
      runs.some((r: { agentMemberId: string }) => r.agentMemberId === agentId),
      false,
    );
    await miraHears.settle();
    await tomasHears.settle();
    const about = (events: any[]) =>
      events.filter((e) => e.type?.startsWith("member.") && e.member?.id === agentId).length;
    assert.ok(about(miraHears.events) >= 2, "Mira hears of her stand-in");
    assert.equal(about(tomasHears.events), 0);
    miraHears.close();
    tomasHears.close();

    // Its record and times are 404 for anyone else, as if it didn't exist.
    for (const [method, path] of [
      ["GET", `/api/stand-ins/${agentId}`],
      ["PUT", `/api/stand-ins/${agentId}`],
      ["POST", `/api/stand-ins/${agentId}/periods`],
      ["POST", `/api/agents/${agentId}/chat`],
    ]) {
      const reply = await tomas.call(
        method!,
        path!,
        method === "GET" ? undefined : { enabled: false },
      );
      assert.equal(reply.status, 404, `${method} ${path}`);
    }
    const disclosure = await tomas.call("GET", `/api/agents/${agentId}/disclosure`);
    assert.equal(disclosure.status, 404);
    // Nor can anyone who learnt its id bring it into a conversation.
    const dm = (await tomas.call("GET", "/api/conversations")).body.find(
      (c: { kind: string; memberIds: string[] }) =>
        c.kind === "dm" && c.memberIds.includes(mira.memberId),
    );
    const brought = await tomas.call("POST", `/api/dms/${dm.id}/agents`, { agentId });
    assert.equal(brought.status, 404);
  });

  it("refuses a set-up it can't run", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const gatewayId = await laptop(mira);
    const cases: [string, Who, Record<string, unknown>, string][] = [
      ["another's computer", tomas, { gatewayId }, "Pick one of your computers: it runs there."],
      [
        "no place",
        mira,
        { gatewayId, defaults: { ...PLAN, places: [] } },
        "Pick at least one place it replies for you.",
      ],
      [
        "an away note too long",
        mira,
        { gatewayId, defaults: { ...PLAN, awayNote: "x".repeat(601) } },
        "Keep the away note under 600 characters.",
      ],
      [
        "a time ending before it starts",
        mira,
        { gatewayId, period: { startsAt: inMs(2 * HOUR), endsAt: inMs(HOUR) } },
        "It has to end after it starts.",
      ],
      [
        "a time already over",
        mira,
        { gatewayId, period: { startsAt: inMs(-2 * HOUR), endsAt: inMs(-HOUR) } },
        "Pick an end that hasn't passed yet.",
      ],
    ];
    for (const [name, who, body, error] of cases) {
      const reply = await who.call("POST", "/api/stand-ins", { defaults: PLAN, ...body });
      assert.deepEqual([reply.status, reply.body.error], [400, error], name);
    }
    // Nothing was kept from a refused set-up.
    assert.deepEqual((await mira.call("GET", "/api/stand-ins/mine")).body, {});
  });

  it("removes a time that hasn't started, ends an active one early", async () => {
    const mira = await s.as(MIRA);
    const agentId = await create(mira, {
      period: { startsAt: inMs(-60_000), endsAt: inMs(HOUR), ...PLAN, places: ["dms"] },
    });
    const one = `/api/stand-ins/${agentId}`;
    const later = await mira.call("POST", `${one}/periods`, {
      startsAt: inMs(24 * HOUR),
      endsAt: inMs(32 * HOUR),
      ...PLAN,
    });
    assert.equal(later.status, 200);
    let record = (await mira.call("GET", one)).body;
    assert.deepEqual(
      record.periods.map((p: { active: boolean; places: string[] }) => [p.active, p.places]),
      [
        [true, ["dms"]],
        [false, PLAN.places],
      ],
    );
    const [now, coming] = record.periods;

    const removed = await mira.call("POST", `${one}/periods/${coming.id}/end`);
    assert.deepEqual(removed.body, { removed: true });
    const ended = await mira.call("POST", `${one}/periods/${now.id}/end`);
    assert.deepEqual(ended.body, { removed: false });

    record = (await mira.call("GET", one)).body;
    assert.equal(record.periods.length, 1);
    const [past] = record.periods;
    assert.equal(past.active, false);
    assert.ok(Date.parse(past.endedAt) < Date.parse(past.endsAt), "ended early");
    assert.equal((await mira.call("POST", `${one}/periods/${past.id}/end`)).status, 409);
    assert.equal(
      (await mira.call("PATCH", `${one}/periods/${past.id}`, { endsAt: inMs(HOUR) })).status,
      409,
    );
    // Its summary waits in Mira's chat with it.
    const chat = (await mira.call("GET", "/api/conversations")).body.find(
      (c: { agentId?: string }) => c.agentId === agentId,
    );
    const messages = (await mira.call("GET", `/api/rooms/${chat.id}/messages`)).body;
    assert.match(messages.at(-1).body, /stopped standing in/);
  });

  it("changes one group at a time, and shows what the controls and computers say", async () => {
    const mira = await s.as(MIRA);
    const agentId = await create(mira);
    const one = `/api/stand-ins/${agentId}`;
    let record = (await mira.call("GET", one)).body;
    assert.deepEqual(
      [record.enabled, record.computersOnline, record.waiting, record.gatewayReady],
      [true, 0, 0, true],
    );
    assert.equal("alwaysOn" in record, false);

    const refused: [Record<string, unknown>, number, string][] = [
      [
        { enabled: false, useAlwaysOn: true },
        400,
        "Send one of {enabled}, {useAlwaysOn} or {defaults}.",
      ],
      [{ enabled: "no" }, 400, "enabled is true or false."],
      [{ useAlwaysOn: true }, 409, "None of your other computers is always on."],
      [{ defaults: { ...PLAN, places: [] } }, 400, "Pick at least one place it replies for you."],
      [{ defaults: { ...PLAN, mode: "sometimes" } }, 400, "mode is away, always or unanswered."],
    ];
    for (const [body, status, error] of refused) {
      const reply = await mira.call("PUT", one, body);
      assert.deepEqual([reply.status, reply.body.error], [status, error], JSON.stringify(body));
    }
    record = (await mira.call("PUT", one, { defaults: { ...PLAN, waitMinutes: 45 } })).body;
    assert.equal(record.defaults.waitMinutes, 45);
    record = (await mira.call("PUT", one, { enabled: false })).body;
    assert.equal(record.enabled, false);

    // An always-on computer of hers is offered; the controls say what the server can't know.
    const { gateway } = await s.control("POST", "/_control/gateways", {
      owner: "mira",
      name: "Mira's server",
      online: true,
    });
    await mira.call("PATCH", `/api/gateways/${gateway.id}`, { alwaysOn: true });
    record = (await mira.call("PUT", one, { useAlwaysOn: true })).body;
    assert.deepEqual(record.alwaysOn, {
      enabled: true,
      computer: { name: "Mira's server", online: true },
    });
    assert.equal(record.computersOnline, 1);
    record = await s.control("PUT", `/_control/stand-ins/${agentId}`, {
      computersOnline: 0,
      waiting: 2,
      gatewayReady: false,
    });
    assert.deepEqual([record.computersOnline, record.waiting, record.gatewayReady], [0, 2, false]);
  });

  it("starts a time from /away on the defaults, none while it's off", async () => {
    const mira = await s.as(MIRA);
    const away = (note = "") => mira.call("POST", "/api/away", { until: inMs(HOUR), note });
    assert.deepEqual((await away()).body, { period: null });
    const agentId = await create(mira, { defaults: { ...PLAN, mode: "always" } });
    const { period } = (await away("Back Tuesday")).body;
    assert.deepEqual(
      [period.agentId, period.active, period.mode, period.awayNote],
      [agentId, true, "always", "Back Tuesday"],
    );
    await mira.call("PUT", `/api/stand-ins/${agentId}`, { enabled: false });
    assert.deepEqual((await away()).body, { period: null });
    const passed = await mira.call("POST", "/api/away", { until: inMs(-1000), note: "" });
    assert.deepEqual(
      [passed.status, passed.body.error],
      [400, "That's already passed. Pick a time ahead."],
    );
  });

  it("previews a reply naming the asker, the away note with no computer on, and scripted answers", async () => {
    const mira = await s.as(MIRA);
    const agentId = await create(mira);
    const ask = (extra: Record<string, unknown> = {}) =>
      mira.call("POST", "/api/stand-ins/preview", {
        body: "Are we still launching on November 3?",
        place: "dms",
        roomId: null,
        asker: "Tomás",
        agentId,
        ...extra,
      });

    // The laptop is off, and so is every other computer of hers.
    let preview = (await ask()).body;
    assert.equal(preview.reply, null);
    assert.match(preview.awayNote, /^Mira is away/);

    await s.control("POST", "/_control/gateways", {
      owner: "mira",
      name: "Mira's desktop",
      online: true,
    });
    preview = (await ask()).body;
    assert.match(preview.reply, /Tomás/);
    assert.deepEqual(
      [preview.ranOn, preview.awayNote, preview.reasons],
      ["Mira's desktop", null, []],
    );

    await s.control("POST", "/_control/stand-ins/preview", {
      reasons: ["Your status doesn't say you're away."],
      heldBack: true,
    });
    preview = (await ask()).body;
    assert.deepEqual(
      [preview.reasons, preview.heldBack],
      [["Your status doesn't say you're away."], true],
    );
    assert.equal((await ask()).body.heldBack, false, "a script is used once");

    // While setting up: a computer and a plan instead of the agent.
    const { body: gateways } = await mira.call("GET", "/api/gateways");
    const desktop = gateways.find((g: { name: string }) => g.name === "Mira's desktop");
    preview = (
      await ask({
        agentId: undefined,
        gatewayId: desktop.id,
        plan: { ...PLAN, places: ["threads"] },
      })
    ).body;
    assert.match(preview.reasons[0], /direct messages to you/);
    const blank = await ask({ body: "   " });
    assert.deepEqual([blank.status, blank.body.error], [400, "Write a message to try it with."]);
  });

  it("work-seed clears stand-ins (their agents too) and lets a person set one up again", async () => {
    const mira = await s.as(MIRA);
    const first = await create(mira);
    const seeded = await s.control("POST", "/_control/work-seed");
    assert.equal(seeded.people.mira, mira.memberId);
    assert.equal(typeof seeded.rooms.general, "string");
    assert.equal(typeof seeded.agents.scout, "string");
    assert.deepEqual((await mira.call("GET", "/api/stand-ins/mine")).body, {});
    const members = (await mira.call("GET", "/api/members")).body;
    assert.ok(members.find((m: { id: string }) => m.id === first).removedAt);
    const second = await create(mira);
    assert.notEqual(second, first);
  });
});
