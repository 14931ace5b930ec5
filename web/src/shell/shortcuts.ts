// The layout's keyboard shortcuts as pure decisions, so handlers stay thin. The text-size keys
// belong to the appearance module, which listens on the whole page.

export type ShellShortcut =
  | { kind: "search" }
  | { kind: "search-room" }
  | { kind: "switch"; index: number }
  | { kind: "new-note" }
  | { kind: "activity" }
  | { kind: "fold" }
  | { kind: "settings" };

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** Ctrl on Linux and Windows, Cmd on macOS. */
export function commandKey(e: KeyLike, mac: boolean): boolean {
  return mac ? e.metaKey : e.ctrlKey;
}

export function shellShortcut(e: KeyLike, mac = false): ShellShortcut | null {
  if (!commandKey(e, mac) || e.altKey) return null;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (e.shiftKey) {
    if (key === "n") return { kind: "new-note" };
    if (key === "a") return { kind: "activity" };
    return null;
  }
  if (key >= "1" && key <= "9" && key.length === 1)
    return { kind: "switch", index: Number(key) - 1 };
  if (key === "k") return { kind: "search" };
  if (key === "f") return { kind: "search-room" };
  if (key === "\\") return { kind: "fold" };
  if (key === ",") return { kind: "settings" };
  return null;
}

/** How a shortcut is written on this platform: "Ctrl+K" or "⌘K". */
export function shortcutLabel(keys: string, mac = false): string {
  return mac ? `⌘${keys.replace(/Shift\+/g, "⇧")}` : `Ctrl+${keys}`;
}
