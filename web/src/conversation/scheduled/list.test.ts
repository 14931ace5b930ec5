// @vitest-environment node
import { applyScheduled, loadedScheduled, type ScheduledMessage } from "./list";

const item = (id: string, sendAt: string, status = "scheduled"): ScheduledMessage => ({
  id,
  roomId: "r-1",
  parentId: null,
  body: `Body ${id}`,
  sendAt,
  status,
  error: null,
});

const ids = (list: readonly ScheduledMessage[]) => list.map((m) => m.id);

describe("the scheduled list", () => {
  const list = [item("a", "2026-10-14T09:00:00Z"), item("b", "2026-10-15T09:00:00Z")];

  it.each([
    ["replaces by id and re-sorts", item("a", "2026-10-16T09:00:00Z"), ["b", "a"]],
    ["adds an id it didn't know, in order", item("c", "2026-10-14T12:00:00Z"), ["a", "c", "b"]],
    ["keeps one that is sending", item("a", "2026-10-14T09:00:00Z", "sending"), ["a", "b"]],
    ["keeps one that failed", item("b", "2026-10-15T09:00:00Z", "failed"), ["a", "b"]],
    ["lets one that was sent leave", item("a", "2026-10-14T09:00:00Z", "sent"), ["b"]],
    ["lets a cancelled one leave", item("b", "2026-10-15T09:00:00Z", "cancelled"), ["a"]],
    [
      "ignores a final status of an id it didn't know",
      item("z", "2026-10-14T09:00:00Z", "sent"),
      ["a", "b"],
    ],
  ])("%s", (_, change, expected) => {
    expect(ids(applyScheduled(list, change))).toEqual(expected);
  });

  it("keeps a failure's reason", () => {
    const failed = {
      ...item("a", "2026-10-14T09:00:00Z", "failed"),
      error: "The room is archived.",
    };
    expect(applyScheduled(list, failed)[0]).toMatchObject({
      status: "failed",
      error: "The room is archived.",
    });
  });

  it("applies the events that came while loading over the answer", () => {
    const answer = [
      item("b", "2026-10-15T09:00:00Z"),
      item("a", "2026-10-14T09:00:00Z"),
      item("x", "2026-10-13T09:00:00Z", "sent"),
      { nonsense: true },
    ];
    const during = [
      item("a", "2026-10-14T09:00:00Z", "sent"),
      item("c", "2026-10-20T09:00:00Z"),
      item("b", "2026-10-21T09:00:00Z"),
    ];
    const result = loadedScheduled(answer, during);
    expect(ids(result)).toEqual(["c", "b"]);
    expect(result[1]!.sendAt).toBe("2026-10-21T09:00:00Z");
  });

  it("reads an answer that isn't a list as empty", () => {
    expect(loadedScheduled({ error: "x" }, [item("a", "2026-10-14T09:00:00Z")])).toHaveLength(1);
  });
});
