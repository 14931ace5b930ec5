// Keys of the font picker's open list, as in the design system's Select.

export type PickerMove =
  { kind: "move"; to: number } | { kind: "choose"; index: number } | { kind: "close" } | null;

/** What a key does in an open list of n options with `active` highlighted. */
export function pickerKey(key: string, active: number, n: number): PickerMove {
  switch (key) {
    case "ArrowDown":
      return { kind: "move", to: Math.min(n - 1, active + 1) };
    case "ArrowUp":
      return { kind: "move", to: Math.max(0, active - 1) };
    case "Home":
      return { kind: "move", to: 0 };
    case "End":
      return { kind: "move", to: n - 1 };
    case "Enter":
    case " ":
      return active >= 0 ? { kind: "choose", index: active } : null;
    case "Escape":
      return { kind: "close" };
    default:
      return null;
  }
}
