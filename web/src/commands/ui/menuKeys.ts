// What a key does in the slash menu: pure, so the rules can be tested without a composer.
import type { MenuEntry } from "../index";

export interface KeyLike {
  key: string;
  shiftKey?: boolean;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  isComposing?: boolean;
  keyCode?: number;
  preventDefault(): void;
}

export type MenuKey =
  | { kind: "move"; index: number }
  | { kind: "run"; name: string }
  | { kind: "insert"; text: string }
  | { kind: "hide" }
  | null;

/** True while an input method is composing: its keys are not ours. */
export const composing = (event: KeyLike) => event.isComposing === true || event.keyCode === 229;

/** Up and Down wrap; Enter runs an exact, available command that needs nothing more, else it and Tab insert. */
export function menuKey(
  event: KeyLike,
  entries: readonly MenuEntry[],
  active: number,
  typedName: string,
): MenuKey {
  if (entries.length === 0 || composing(event)) return null;
  if (event.altKey || event.ctrlKey || event.metaKey) return null;
  const count = entries.length;
  switch (event.key) {
    case "ArrowDown":
      return { kind: "move", index: (active + 1) % count };
    case "ArrowUp":
      return { kind: "move", index: (active - 1 + count) % count };
    case "Escape":
      return { kind: "hide" };
    case "Tab":
    case "Enter": {
      if (event.shiftKey) return null;
      const entry = entries[Math.min(active, count - 1)];
      if (!entry) return null;
      const { command } = entry;
      const name = typedName.toLowerCase();
      const exact = command.name === name || command.aliases.includes(name);
      const runsNow =
        event.key === "Enter" &&
        exact &&
        entry.reason === null &&
        command.args.every((arg) => arg.optional);
      return runsNow
        ? { kind: "run", name: command.name }
        : { kind: "insert", text: `/${command.name} ` };
    }
    default:
      return null;
  }
}
