// @vitest-environment node
import { describe, expect, it } from "vitest";
import { makeApp } from "../testing";
import { appsButtonState } from "../conversation";
import { directorySubtitle, emptyText, filterApps, tileDescription, waitingBanner } from "./logic";

const apps = [
  makeApp({ id: "old", name: "Budget", updatedAt: "2026-11-01T00:00:00Z", roomId: "r1" }),
  makeApp({
    id: "new",
    name: "Bug board",
    description: "Open bugs by severity",
    updatedAt: "2026-12-01T00:00:00Z",
    roomId: "r2",
  }),
  makeApp({
    id: "pin",
    name: "Launch",
    pinned: true,
    updatedAt: "2026-10-01T00:00:00Z",
    roomId: "r1",
  }),
];

describe("the directory", () => {
  it("puts pinned apps first, then the most recently changed", () => {
    expect(filterApps(apps, { query: "", roomId: null }).map((a) => a.id)).toEqual([
      "pin",
      "new",
      "old",
    ]);
  });

  it.each([
    ["bu", null, ["new", "old"]],
    ["SEVERITY", null, ["new"]],
    ["open bugs", null, ["new"]],
    ["", "r1", ["pin", "old"]],
    ["bug", "r1", []],
  ])("searching %j in %j finds %j", (query, roomId, ids) => {
    expect(filterApps(apps, { query, roomId }).map((a) => a.id)).toEqual(ids);
  });

  it("words the managers' banner for one or more waiting apps", () => {
    expect(waitingBanner(apps)).toBeNull();
    const one = [...apps, makeApp({ id: "w", name: "Roadmap", pendingRequestId: "q" })];
    expect(waitingBanner(one)?.text).toBe("Roadmap waits for you to publish it.");
    const notMine = makeApp({ id: "x", pendingRequestId: "q", canManage: false });
    const two = [...one, makeApp({ id: "w2", pendingRequestId: "q2" }), notMine];
    expect(waitingBanner(two)?.text).toBe("2 apps wait for you to publish them.");
  });

  it("says what a tile is and what an empty list means", () => {
    expect(tileDescription(makeApp({ description: " " }))).toBe("A page");
    expect(tileDescription(makeApp({ hasData: true }))).toBe("Keeps its own data");
    expect(directorySubtitle(1, "Atlas")).toBe("1 app you can open in Atlas");
    expect(directorySubtitle(3, "Atlas")).toBe("3 apps you can open in Atlas");
    expect(emptyText(true, 0)).toBe("Nothing archived.");
    expect(emptyText(false, 2)).toBe("No apps match.");
    expect(emptyText(false, 0)).toMatch(/^No apps yet\./);
  });

  it("counts a conversation's apps and marks a request waiting for the viewer", () => {
    const list = [
      ...apps,
      makeApp({ id: "w", roomId: "r2", pendingRequestId: "q", canManage: false }),
    ];
    expect(appsButtonState(list, "r2")).toEqual({ count: 2, waiting: false });
    expect(
      appsButtonState([...list, makeApp({ roomId: "r2", pendingRequestId: "q" })], "r2"),
    ).toEqual({ count: 3, waiting: true });
  });
});
