// The audit trail pages strictly before a time, so events sharing the time at a page's end
// come with the next ask only when it asks just after that time; pausing is owners' and
// leaves its own event.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { AuditEvent } from "./audit.ts";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

const later = (at: string, ms: number) => new Date(Date.parse(at) + ms).toISOString();

describe("audit trail and pause", () => {
  const s = freshStandin();

  it("pages strictly before a time; three events share the time at the 50th", async () => {
    const { events: all } = await s.control<{ events: AuditEvent[] }>(
      "POST",
      "/_control/audit/seed",
    );
    assert.equal(all.length, 53);
    const mira = await s.as(MIRA);
    const first = (await mira.call("GET", "/api/audit?limit=50")).body.events as AuditEvent[];
    assert.deepEqual(
      first.map((e) => e.id),
      all.slice(0, 50).map((e) => e.id),
    );
    const last = first.at(-1)!.at;
    assert.equal(all.filter((e) => e.at === last).length, 3);

    // Before the last time itself skips the two others sharing it.
    const strict = (await mira.call("GET", `/api/audit?before=${encodeURIComponent(last)}`)).body
      .events as AuditEvent[];
    assert.deepEqual(
      strict.map((e) => e.id),
      all.slice(52).map((e) => e.id),
    );
    // Just after it brings them again, with the one already shown.
    const after = (
      await mira.call("GET", `/api/audit?before=${encodeURIComponent(later(last, 1))}&limit=50`)
    ).body.events as AuditEvent[];
    assert.deepEqual(
      after.map((e) => e.id),
      all.slice(49).map((e) => e.id),
    );
  });

  it("refuses a bad limit or time, and shows members only what concerns them", async () => {
    await s.control("POST", "/_control/audit/seed", { count: 20 });
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    for (const query of ["limit=0", "limit=101", "limit=2.5", "before=yesterday"]) {
      assert.equal((await mira.call("GET", `/api/audit?${query}`)).status, 400, query);
    }
    const theirs = (await tomas.call("GET", "/api/audit")).body.events as AuditEvent[];
    const everything = (await mira.call("GET", "/api/audit")).body.events as AuditEvent[];
    assert.ok(theirs.length > 0 && theirs.length < everything.length);
    const members = (await tomas.call("GET", "/api/members")).body as {
      id: string;
      agent?: { ownerMemberId?: string };
    }[];
    const agents = new Set(
      members.filter((m) => m.agent?.ownerMemberId === tomas.memberId).map((m) => m.id),
    );
    for (const e of theirs) {
      assert.ok(
        e.actorId === tomas.memberId ||
          e.requesterId === tomas.memberId ||
          (e.agentId !== null && agents.has(e.agentId)),
      );
    }
  });

  it("pauses and resumes for owners only, lists paused agents and records each change", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    assert.deepEqual((await mira.call("GET", "/api/workspace/pause")).body, {
      workspacePausedAt: null,
      pausedAgentIds: [],
    });
    assert.equal((await tomas.call("POST", "/api/workspace/pause", { paused: true })).status, 403);
    assert.equal((await mira.call("POST", "/api/workspace/pause", { paused: "yes" })).status, 400);

    const members = (await mira.call("GET", "/api/members")).body as {
      id: string;
      handle: string;
    }[];
    const scout = members.find((m) => m.handle === "scout")!;
    assert.equal(
      (await mira.call("POST", `/api/agents/${scout.id}/pause`, { paused: true })).status,
      200,
    );
    const paused = (await mira.call("POST", "/api/workspace/pause", { paused: true })).body;
    assert.ok(paused.workspacePausedAt);
    assert.deepEqual(paused.pausedAgentIds, [scout.id]);
    // Pausing again changes nothing and records nothing.
    await mira.call("POST", "/api/workspace/pause", { paused: true });
    await mira.call("POST", "/api/workspace/pause", { paused: false });
    const events = (await mira.call("GET", "/api/audit")).body.events as AuditEvent[];
    assert.deepEqual(
      events.map((e) => [e.action, e.actorId]),
      [
        ["workspace.resumed", mira.memberId],
        ["workspace.paused", mira.memberId],
      ],
    );
    assert.equal((await mira.call("GET", "/api/workspace/pause")).body.workspacePausedAt, null);
  });
});

describe("invite codes", () => {
  const s = freshStandin();

  it("makes a new code for owners; the old one stops working and joins count", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const nelka = await s.as("nelka@example.com");
    const before = (await tomas.call("GET", "/api/workspace", undefined, "w-birch")).body;
    assert.equal(before.inviteUses, 0);
    assert.ok(before.inviteCreatedBy);
    assert.equal(
      (await mira.call("POST", "/api/workspace/invite-code", {}, "w-birch")).status,
      403,
    );

    const made = (await tomas.call("POST", "/api/workspace/invite-code", {}, "w-birch")).body;
    assert.notEqual(made.inviteCode, before.inviteCode);
    assert.deepEqual([made.inviteUses, made.inviteCreatedBy], [0, before.inviteCreatedBy]);
    const join = (code: string) => nelka.call("POST", "/api/workspaces/join", { inviteCode: code });
    assert.equal((await join(before.inviteCode)).status, 404);
    assert.equal((await join(made.inviteCode)).status, 200);
    // Joining again, already in, isn't another use.
    assert.equal((await join(made.inviteCode)).status, 200);
    const after = (await tomas.call("GET", "/api/workspace", undefined, "w-birch")).body;
    assert.deepEqual([after.inviteCode, after.inviteUses], [made.inviteCode, 1]);
  });
});
