// @vitest-environment node
import {
  actionPhrase,
  actorName,
  auditDetail,
  auditStamp,
  mergePage,
  olderBefore,
  parseEvents,
  type AuditEvent,
} from "./trail";

const people: Record<string, { displayName: string; removedAt?: string | null }> = {
  mira: { displayName: "Mira Okafor" },
  tomas: { displayName: "Tomás Berg" },
  gone: { displayName: "Old Name", removedAt: "2026-01-01T00:00:00Z" },
  scout: { displayName: "Scout" },
};
const lookup = (id: string) => people[id];

function event(id: string, at: string, fields: Partial<AuditEvent> = {}): AuditEvent {
  return {
    id,
    at,
    action: "run.approved",
    actorKind: "person",
    actorId: "mira",
    agentId: null,
    requesterId: null,
    ...fields,
  };
}

/** `n` events a minute apart going back from `start`, ids e{offset}… */
function minutes(n: number, offset = 0): AuditEvent[] {
  const start = Date.parse("2026-03-10T12:00:00.000Z");
  return Array.from({ length: n }, (_, i) =>
    event(`e${offset + i}`, new Date(start - (offset + i) * 60_000).toISOString()),
  );
}

describe("action phrases", () => {
  it.each([
    ["run.approved", "approved a run"],
    ["run.stopped_conversation_closed", "stopped a run: its conversation was archived or deleted"],
    ["agent.sharing_changed", "changed an agent's sharing"],
    ["workspace.paused", "paused the workspace"],
    ["project.agent_removed", "took an agent out of a project"],
    ["workspace.archived_everything", "workspace.archived_everything"],
    ["toString", "toString"],
    ["", ""],
  ])("%j reads %j", (action, phrase) => {
    expect(actionPhrase(action)).toBe(phrase);
  });
});

describe("who did it", () => {
  it.each([
    [{ actorKind: "system", actorId: null }, "Pellmora"],
    [{ actorKind: "system", actorId: "mira" }, "Pellmora"],
    [{ actorKind: "person", actorId: "mira" }, "Mira Okafor"],
    [{ actorKind: "person", actorId: "gone" }, "Someone who left"],
    [{ actorKind: "person", actorId: "unknown" }, "Someone who left"],
    [{ actorKind: "person", actorId: null }, "Someone"],
  ])("%j is %j", (fields, name) => {
    expect(actorName(event("a", "2026-03-10T10:00:00Z", fields), lookup)).toBe(name);
  });

  const now = new Date(2026, 2, 10, 15, 0);
  it.each([
    [new Date(2026, 2, 10, 10, 42), {}, "Today, 10:42 AM"],
    [new Date(2026, 2, 9, 18, 15), { agentId: "scout" }, "Yesterday, 6:15 PM · Scout"],
    [
      new Date(2026, 1, 18, 9, 5),
      { agentId: "scout", requesterId: "tomas" },
      "Feb 18 at 9:05 AM · Scout · for Tomás Berg",
    ],
    [new Date(2026, 1, 18, 9, 5), { requesterId: "mira" }, "Feb 18 at 9:05 AM"],
    [
      new Date(2026, 1, 18, 9, 5),
      { requesterId: "gone" },
      "Feb 18 at 9:05 AM · for Someone who left",
    ],
  ])("details an event at %s", (at, fields, detail) => {
    expect(auditDetail(event("a", at.toISOString(), fields), lookup, now)).toBe(detail);
  });

  it("says nothing for a time it can't read", () => {
    expect(auditStamp("soon")).toBe("");
  });
});

describe("paging", () => {
  it("asks just after the last event's time", () => {
    expect(olderBefore([event("a", "2026-03-10T10:00:00.000Z")])).toBe("2026-03-10T10:00:00.001Z");
    expect(olderBefore([])).toBeNull();
  });

  it("joins pages whose boundary splits events sharing a time, none lost or repeated", () => {
    // 53 events; the 50th to 52nd share a time.
    const all = minutes(53);
    const tie = all[49]!.at;
    all[50] = { ...all[50]!, at: tie };
    all[51] = { ...all[51]!, at: tie };
    const server = (before: string | null) =>
      all.filter((e) => before === null || e.at < before).slice(0, 50);

    let trail = mergePage([], server(null));
    expect(trail).toMatchObject({ more: true });
    const next = server(olderBefore(trail.events));
    // The page repeats the shown event of that time, and brings the two others.
    expect(next.map((e) => e.id).slice(0, 3)).toEqual(["e49", "e50", "e51"]);
    trail = mergePage(trail.events, next);
    expect(trail.events.map((e) => e.id)).toEqual(all.map((e) => e.id));
    expect(trail.more).toBe(false);
  });

  it.each([
    ["a full page with something new", minutes(50, 50), true],
    ["a short page", minutes(3, 50), false],
    ["a full page of what is shown", minutes(50), false],
    ["an empty page", [], false],
  ])("offers Older after %s", (_, page, more) => {
    expect(mergePage(minutes(50), page).more).toBe(more);
  });

  it("drops repeats inside a page too", () => {
    const [a, b] = minutes(2);
    expect(mergePage([a!], [a!, b!, b!], 3).events.map((e) => e.id)).toEqual(["e0", "e1"]);
  });

  it("keeps only well-formed events of an answer", () => {
    const good = event("a", "2026-03-10T10:00:00Z");
    expect(parseEvents({ events: [good, { id: 1 }, null, "x"] })).toEqual([good]);
    expect(parseEvents(null)).toEqual([]);
    expect(parseEvents({ events: "no" })).toEqual([]);
  });
});
