// @vitest-environment node
import {
  filesText,
  listedVersions,
  rolledBackText,
  versionActions,
  versionLabel,
  whoWhen,
} from "./versions";
import { releasedApp, version } from "./testing";

describe("the listed versions", () => {
  it("shows replaced releases to managers only", () => {
    expect(listedVersions(releasedApp()).map((v) => v.id)).toEqual(["v3", "v2", "vw", "v1"]);
    expect(listedVersions(releasedApp({ canManage: false })).map((v) => v.id)).toEqual([
      "v3",
      "v2",
      "v1",
    ]);
  });
});

describe("a version's row", () => {
  it("names its number, or a dash while it waits", () => {
    expect(versionLabel(version({ id: "x", number: 4 }))).toBe("v4");
    expect(versionLabel(version({ id: "x" }))).toBe("—");
  });

  it("says which release a rollback brought back", () => {
    expect(rolledBackText(version({ id: "x", number: 5, restoredFrom: 2 }))).toBe(
      "Rolled back to v2",
    );
    expect(rolledBackText(version({ id: "x", number: 5 }))).toBeNull();
  });

  it("says who published it and when, else who made it", () => {
    const name = (id: string) => ({ m1: "Mira", "m-agent": "Scout" })[id] ?? id;
    const stamp = (at: string) => at.slice(0, 10);
    expect(
      whoWhen(
        version({ id: "x", publishedAt: "2026-03-01T09:00:00Z", publishedBy: "m1" }),
        name,
        stamp,
      ),
    ).toBe("Mira · 2026-03-01");
    expect(whoWhen(version({ id: "x" }), name, stamp)).toBe("Scout · 2026-03-02");
  });

  it.each([
    [1, 900, "1 file · 900 B"],
    [3, 4096, "3 files · 4 KB"],
    [0, 0, "0 files · 0 B"],
  ])("%d files of %d bytes → %s", (files, size, text) => {
    expect(filesText(version({ id: "x", files, size }))).toBe(text);
  });
});

describe("what a row offers", () => {
  const app = releasedApp();
  it.each([
    ["candidate", "v3", true, ["preview", "publish", "decline"]],
    ["candidate, not a manager", "v3", false, ["preview"]],
    ["live", "v2", true, ["preview"]],
    ["retired", "v1", true, ["preview", "rollback"]],
    ["retired, not a manager", "v1", false, ["preview"]],
    ["withdrawn", "vw", true, []],
  ])("%s", (_, id, canManage, actions) => {
    const a = { ...app, canManage };
    expect(
      versionActions(
        a,
        a.versions.find((v) => v.id === id)!,
      ),
    ).toEqual(actions);
  });

  it("offers nothing for a declined release", () => {
    expect(versionActions(app, version({ id: "d", number: null, status: "declined" }))).toEqual([]);
  });
});
