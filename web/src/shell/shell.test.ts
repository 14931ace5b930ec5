import { setStorageForTests } from "../lib/prefs/storage";
import { workspaceMemoryKey } from "../lib/storageKeys";
import type { DirectoryEntry } from "../lib/accounts/directory";
import { conversationIdOf, openSettings, settingsRequestSeen, takePendingSettings } from "./bus";
import { readMemory, remember, startingConversation, writeMemory } from "./memory";
import { switcherPlace } from "./menu";
import { shellShortcut } from "./shortcuts";
import {
  clampPanel,
  clampSidebar,
  parseStoredSidebar,
  sidebarForm,
  sidebarKeyStep,
  storedPanelWidth,
} from "./sizing";
import { entryDetail, otherMentions, switcherEntries } from "./switcher";
import { statusLabel } from "./status";
import { conversationCount, countText, monogram, tileColours } from "./tiles";

const key = (
  k: string,
  mods: Partial<Record<"ctrl" | "meta" | "alt" | "shift", boolean>> = {},
) => ({
  key: k,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  altKey: !!mods.alt,
  shiftKey: !!mods.shift,
});

describe("shortcuts", () => {
  it.each([
    [key("k", { ctrl: true }), { kind: "search" }],
    [key("f", { ctrl: true }), { kind: "search-room" }],
    [key("1", { ctrl: true }), { kind: "switch", index: 0 }],
    [key("9", { ctrl: true }), { kind: "switch", index: 8 }],
    [key("N", { ctrl: true, shift: true }), { kind: "new-note" }],
    [key("A", { ctrl: true, shift: true }), { kind: "activity" }],
    [key("\\", { ctrl: true }), { kind: "fold" }],
    [key(",", { ctrl: true }), { kind: "settings" }],
    [key("k"), null],
    [key("k", { ctrl: true, alt: true }), null],
    [key("\\", { ctrl: true, shift: true }), null],
    [key("k", { meta: true }), null],
    [key("0", { ctrl: true }), null],
  ])("%o gives %o on Linux", (event, expected) => {
    expect(shellShortcut(event)).toEqual(expected);
  });

  it("uses Cmd on macOS", () => {
    expect(shellShortcut(key("2", { meta: true }), true)).toEqual({ kind: "switch", index: 1 });
    expect(shellShortcut(key("2", { ctrl: true }), true)).toBeNull();
  });
});

describe("sidebar width", () => {
  it.each([
    [600, 1000, 450],
    [600, 400, 200],
    [600, 2000, 480],
    [100, 1400, 200],
    [300, 1400, 300],
    [Number.NaN, 1400, 248],
  ])("stored %s in a %s px window gives %s", (stored, win, expected) => {
    expect(clampSidebar(stored, win)).toBe(expected);
  });

  it.each([
    ["ArrowRight", false, 248, 264],
    ["ArrowRight", true, 248, 296],
    ["ArrowLeft", false, 248, 232],
    ["ArrowLeft", true, 248, 200],
    ["Home", false, 300, 200],
    ["End", false, 300, 480],
  ])("%s (shift %s) from %s asks for %s", (k, shift, from, to) => {
    expect(sidebarKeyStep(k, shift, from)).toBe(to);
  });

  it("ignores other keys, and clamps End to the window", () => {
    expect(sidebarKeyStep("ArrowUp", false, 248)).toBeNull();
    expect(clampSidebar(sidebarKeyStep("End", false, 248)!, 900)).toBe(405);
    expect(clampSidebar(sidebarKeyStep("ArrowLeft", true, 210)!, 1400)).toBe(200);
  });

  it("reads bad stored text as the default", () => {
    expect(parseStoredSidebar(null)).toBe(248);
    expect(parseStoredSidebar("wide")).toBe(248);
    expect(parseStoredSidebar("-5")).toBe(248);
    expect(parseStoredSidebar("320")).toBe(320);
  });

  it("is a rail below 860 px even when not folded", () => {
    expect(sidebarForm(859, false)).toBe("rail");
    expect(sidebarForm(860, false)).toBe("full");
    expect(sidebarForm(1400, true)).toBe("rail");
  });
});

describe("side panel widths", () => {
  it("ignores a stored width below 320", () => {
    expect(storedPanelWidth("thread", "300")).toBe(380);
    expect(storedPanelWidth("thread", "500")).toBe(500);
    expect(storedPanelWidth("task", null)).toBe(424);
  });

  it("leaves 360 px for the main view, 48 as an overlay, never below 320", () => {
    expect(clampPanel(900, 1000, false)).toBe(640);
    expect(clampPanel(900, 1000, true)).toBe(900);
    expect(clampPanel(100, 500, false)).toBe(320);
  });
});

describe("remembering the conversation", () => {
  const rooms = [
    { id: "r2", kind: "room", name: "random" },
    { id: "r1", kind: "room", name: "general" },
    { id: "d1", kind: "dm" },
  ];

  it.each([
    ["r2", rooms, "r2"],
    ["deleted", rooms, "r1"],
    [null, rooms.filter((r) => r.name !== "general"), "r2"],
    [
      null,
      [
        { id: "b", kind: "room", name: "beta" },
        { id: "a", kind: "room", name: "alpha" },
      ],
      "a",
    ],
    [null, [{ id: "d1", kind: "dm" }], "d1"],
    [null, [], null],
  ])("remembered %s opens %s", (remembered, list, expected) => {
    expect(startingConversation(remembered, list)).toBe(expected);
  });

  it("keeps the six latest without duplicates", () => {
    let m = { last: null as string | null, recent: [] as string[] };
    for (const id of ["a", "b", "c", "d", "e", "f", "g", "c"]) m = remember(m, id);
    expect(m).toEqual({ last: "c", recent: ["c", "g", "f", "e", "d", "b"] });
  });

  it("stores per server and workspace and survives broken values", () => {
    setStorageForTests(null);
    writeMemory("https://a", "w1", { last: "x", recent: ["x"] });
    expect(readMemory("https://a", "w1")).toEqual({ last: "x", recent: ["x"] });
    expect(readMemory("https://a", "w2")).toEqual({ last: null, recent: [] });
    localStorage.setItem(workspaceMemoryKey("https://a", "w3"), "{broken");
    expect(readMemory("https://a", "w3")).toEqual({ last: null, recent: [] });
  });
});

describe("tiles and counts", () => {
  it.each([
    ["Birch Studio", "BS"],
    ["atlas", "A"],
    ["  ", "?"],
    ["one two three", "OT"],
  ])("monogram of %j is %s", (name, expected) => {
    expect(monogram(name)).toBe(expected);
  });

  it("picks the colour by the 32-bit hash of the id, dark text on the first colour", () => {
    // "" hashes to 0: the first colour.
    expect(tileColours("")).toEqual({ background: "#FCFBF8", color: "#131210" });
    // "a" hashes to 97: entry 1.
    expect(tileColours("a")).toEqual({ background: "#76598F", color: "#FFFFFF" });
    // A long id wraps past 32 bits and still lands on a colour.
    expect(tileColours("w-".repeat(40)).background).toMatch(/^#/);
  });

  it.each([
    [{ unread: 2, mentions: 0, notify: "off" }, null],
    [{ unread: 2, mentions: 1, notify: "off" }, 2],
    [{ unread: 0, notify: "all" }, null],
    [{ unread: 5, notify: "mentions" }, 5],
  ])("count of %o is %s", (c, expected) => {
    expect(conversationCount(c)).toBe(expected);
  });

  it("caps the count text", () => {
    expect(countText(99)).toBe("99");
    expect(countText(100)).toBe("99+");
  });
});

describe("switcher entries", () => {
  const dir = (server: string, ids: string[], reachable = true): DirectoryEntry => ({
    account: {
      server,
      token: "t",
      userId: "u",
      name: "n",
      email: "e",
    } as DirectoryEntry["account"],
    workspaces: ids.map((id) => ({
      id,
      name: id.toUpperCase(),
      mentions: 2,
      agents: 1,
      role: "member",
    })),
    reachable,
    lastSeenAt: null,
  });
  const open = { server: "https://a", id: "w1", name: "W1", agents: 3, role: "owner" };

  it("lists the directory in order across servers", () => {
    const entries = switcherEntries(
      [dir("https://a", ["w1", "w2"]), dir("https://b", ["w3"])],
      open,
    );
    expect(entries.map((e) => e.workspace.id)).toEqual(["w1", "w2", "w3"]);
    expect(otherMentions(entries, open)).toBe(4);
    expect(entryDetail(entries[1]!)).toBe("member · 1 agent");
  });

  it("puts the open workspace first when the directory lacks it", () => {
    const entries = switcherEntries([dir("https://b", ["w3"])], open);
    expect(entries[0]).toMatchObject({ server: "https://a", reachable: true, lastSeenAt: null });
    expect(entries[0]!.workspace).toMatchObject({ id: "w1", name: "W1", agents: 3, mentions: 0 });
    expect(entryDetail(entries[0]!)).toBe("owner · 3 agents");
  });

  it("tells the open workspace's role and agents first-hand, and leaves out what no one said", () => {
    const bare = (id: string) => ({ id, name: id, mentions: 0 });
    const entries = switcherEntries(
      [{ ...dir("https://a", []), workspaces: [bare("w1"), bare("w2")] }],
      open,
    );
    expect(entries.map(entryDetail)).toEqual(["owner · 3 agents", ""]);
    expect(entryDetail({ ...entries[1]!, workspace: { ...bare("w2"), agents: 0 } })).toBe(
      "0 agents",
    );
  });
});

describe("app bus", () => {
  it("reads the conversation id either way", () => {
    expect(conversationIdOf("c1")).toBe("c1");
    expect(conversationIdOf({ id: "c2" })).toBe("c2");
    expect(conversationIdOf({})).toBeNull();
    expect(conversationIdOf(null)).toBeNull();
  });

  it("keeps a settings request made before the root listens, once", () => {
    openSettings({ tab: "computers" });
    expect(takePendingSettings()).toEqual({ tab: "computers" });
    expect(takePendingSettings()).toBeNull();
    const heard = vi.fn(() => settingsRequestSeen());
    window.addEventListener("pellmora:open-settings", heard);
    openSettings({ tab: "profile" });
    window.removeEventListener("pellmora:open-settings", heard);
    expect(heard).toHaveBeenCalledOnce();
    expect(takePendingSettings()).toBeNull();
  });
});

describe("the user menu's status line", () => {
  it.each([
    [undefined, null, "Set a status"],
    [{ text: "  " }, null, "Set a status"],
    [{ emoji: "🌴" }, "🌴", "Your status"],
    [{ emoji: "🌴", text: "Away till Monday" }, "🌴", "Away till Monday"],
    [{ text: "Heads down" }, null, "Heads down"],
  ])("%j reads %s %s", (status, emoji, text) => {
    expect(statusLabel(status)).toEqual({ emoji, text });
  });
});

describe("the workspace menu's place", () => {
  it.each([
    // Under a full sidebar's trigger: 6 px below, its own width, the rest of the window tall.
    [
      { left: 8, bottom: 48 },
      { width: 1200, height: 800 },
      { left: 12, top: 54, width: 300, maxHeight: 734 },
    ],
    // A small window: narrower than 300, kept 12 px from the edges, never under 160 px high.
    [
      { left: 8, bottom: 48 },
      { width: 280, height: 200 },
      { left: 12, top: 28, width: 256, maxHeight: 160 },
    ],
  ])("under %j in %j is %j", (trigger, frame, place) => {
    expect(switcherPlace(trigger, frame)).toEqual(place);
  });
});
