import { describe, expect, it } from "vitest";
import { FORMAT_ENTRIES, formatLabels, keyLabel, shortcutGroups } from "./toolbar";

const entry = (label: string) => FORMAT_ENTRIES.find((e) => e.label === label)!;

describe("format toolbar labels", () => {
  it.each([
    ["Bold", "other", "Bold (Ctrl+B)", "Bold  Ctrl+B"],
    ["Bold", "macos", "Bold (⌘B)", "Bold  ⌘B"],
    ["Strikethrough", "other", "Strikethrough (Ctrl+Shift+X)", "Strikethrough  Ctrl+Shift+X"],
    ["Strikethrough", "macos", "Strikethrough (⌘⇧X)", "Strikethrough  ⌘⇧X"],
    ["Code block", "other", "Code block (Ctrl+Alt+Shift+C)", "Code block  Ctrl+Alt+Shift+C"],
    ["Code block", "macos", "Code block (⌘⌥⇧C)", "Code block  ⌘⌥⇧C"],
    ["Numbered list", "macos", "Numbered list (⌘⇧7)", "Numbered list  ⌘⇧7"],
    ["Link", "windows", "Link (Ctrl+K)", "Link  Ctrl+K"],
  ] as const)("%s on %s", (label, platform, aria, title) => {
    expect(formatLabels(entry(label), platform)).toEqual({ label: aria, title });
  });

  it("keeps the toolbar order with Link fifth and Code block last", () => {
    expect(FORMAT_ENTRIES.map((e) => e.label)).toEqual([
      "Bold",
      "Italic",
      "Underline",
      "Strikethrough",
      "Link",
      "Numbered list",
      "Bulleted list",
      "Quote",
      "Code",
      "Code block",
    ]);
  });

  it("writes Enter as ↩ on macOS and by name elsewhere", () => {
    expect(keyLabel("Mod+Enter", "macos")).toBe("⌘↩");
    expect(keyLabel("Shift+Enter", "other")).toBe("Shift+Enter");
  });
});

describe("keyboard shortcuts dialog", () => {
  it("lists the formats, then Link and the sending keys, then the slash commands", () => {
    const [editing, slash] = shortcutGroups("other");
    const labels = editing!.rows.map((r) => r.label);
    expect(labels.slice(0, 9)).toEqual(
      FORMAT_ENTRIES.filter((e) => e.id !== "link").map((e) => e.label),
    );
    expect(editing!.rows.slice(9)).toEqual([
      { label: "Link", keys: "Ctrl+K" },
      { label: "Send", keys: "Enter" },
      { label: "New line", keys: "Shift+Enter" },
      { label: "Send from a list or code block", keys: "Ctrl+Enter" },
      { label: "Indent a list item", keys: "Tab" },
      { label: "Outdent a list item", keys: "Shift+Tab" },
      { label: "Mention someone", keys: "@" },
      { label: "Emoji", keys: ":name" },
    ]);
    expect(slash!.title).toBe("Slash commands");
    expect(slash!.rows.map((r) => r.keys)).toEqual(["/", "/help", "//"]);
  });

  it("uses the Mac's symbols there", () => {
    const rows = shortcutGroups("macos")[0]!.rows;
    expect(rows.find((r) => r.label === "Send from a list or code block")!.keys).toBe("⌘↩");
    expect(rows.find((r) => r.label === "Outdent a list item")!.keys).toBe("⇧Tab");
  });
});
