// @vitest-environment node
import { notifyLabel, notifyToast, roomLink, roomMenuEntries } from "./menu";

const labels = (archivedAt: string | null, canManage: boolean) =>
  roomMenuEntries({ archivedAt }, canManage).map((e) => e.label);

describe("the room options menu", () => {
  it.each([
    [
      "an active room, allowed",
      null,
      true,
      [
        "Room details…",
        "Edit name, topic & appearance…",
        "Search in this room",
        "Copy link to room",
        "Archive room…",
        "Move to another workspace…",
      ],
    ],
    [
      "an active room, not allowed",
      null,
      false,
      [
        "Room details…",
        "Edit name, topic & appearance…",
        "Search in this room",
        "Copy link to room",
      ],
    ],
    [
      "an archived room, allowed",
      "2026-01-01T00:00:00Z",
      true,
      [
        "Room details…",
        "Search in this room",
        "Copy link to room",
        "Restore room",
        "Move to another workspace…",
        "Delete room…",
      ],
    ],
    [
      "an archived room, not allowed",
      "2026-01-01T00:00:00Z",
      false,
      ["Room details…", "Search in this room", "Copy link to room"],
    ],
  ])("%s", (_name, archivedAt, canManage, expected) => {
    expect(labels(archivedAt, canManage)).toEqual(expected);
  });

  it("shows the search shortcut for the platform", () => {
    const search = (mac: boolean) =>
      roomMenuEntries({ archivedAt: null }, false, mac).find((e) => e.action === "search");
    expect(search(false)?.shortcut).toBe("Ctrl+F");
    expect(search(true)?.shortcut).toBe("⌘F");
  });

  it("reads the notify choices and their toasts", () => {
    expect(notifyLabel("mentions", false)).toBe("@mentions, agent replies and service updates");
    expect(notifyLabel("mentions", true)).toBe("Only @mentions and agent replies");
    expect(notifyLabel("all", false)).toBe("Every message");
    expect(notifyToast("off", "ops")).toBe("Muted #ops");
    expect(notifyToast("all", "ops")).toBe("You'll be notified about every message");
    expect(notifyToast("mentions", "ops")).toBe("Only @mentions and agent replies");
  });

  it("links to a room with the server URL-encoded", () => {
    expect(roomLink("https://team.example.com:8443/base", "r-1")).toBe(
      "pellmora://open?server=https%3A%2F%2Fteam.example.com%3A8443%2Fbase&room=r-1",
    );
  });
});
