// The keys every menu takes: Up and Down move and wrap, Home and End jump, a typed letter goes
// to the first item starting with it, Escape closes.
import type { KeyboardEvent } from "react";

/** What the keys move between; a disabled item can't take focus. */
export const MENU_ITEMS = ["menuitem", "menuitemradio", "menuitemcheckbox"]
  .map((role) => `[role="${role}"]:not([disabled])`)
  .join(", ");

/** Where Up and Down (wrapping), Home and End take the cursor; null for other keys. */
export function menuStep(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
      return at < 0 ? 0 : (at + 1) % count;
    case "ArrowUp":
      return at <= 0 ? count - 1 : at - 1;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

const labelOf = (item: HTMLElement): string =>
  (item.getAttribute("aria-label") ?? item.textContent ?? "").trim().toLocaleLowerCase();

/** The first item whose label starts with a typed letter; null for other keys or no match. */
export function letterStep(key: string, labels: readonly string[]): number | null {
  if ([...key].length !== 1 || !key.trim()) return null;
  const letter = key.toLocaleLowerCase();
  const at = labels.findIndex((label) => label.startsWith(letter));
  return at < 0 ? null : at;
}

/** Whether a key goes to a field inside the menu (a search box) rather than the menu. */
const typingInField = (event: KeyboardEvent<HTMLElement>): boolean => {
  const target = event.target as HTMLElement;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
};

/** Focuses the item an arrow, Home, End or typed letter points at; false for any other key. */
export function menuMove(event: KeyboardEvent<HTMLElement>): boolean {
  const menu = event.currentTarget;
  const items = [...menu.querySelectorAll<HTMLElement>(MENU_ITEMS)];
  const at = items.indexOf(menu.ownerDocument.activeElement as HTMLElement);
  let next = menuStep(event.key, at, items.length);
  if (next === null && !event.ctrlKey && !event.metaKey && !event.altKey && !typingInField(event)) {
    next = letterStep(event.key, items.map(labelOf));
  }
  if (next === null) return false;
  event.preventDefault();
  items[next]!.focus();
  return true;
}

export interface MenuKeyOptions {
  /**
   * Tab: "close" closes the menu as Escape does; a function is called and focus moves on as
   * usual. Left alone when not given.
   */
  tab?: "close" | (() => void);
}

/** A menu's key handler; Escape stays with the menu, so a dialog around it doesn't close. */
export function menuKeyDown(
  event: KeyboardEvent<HTMLElement>,
  close: () => void,
  { tab }: MenuKeyOptions = {},
): void {
  if (event.key === "Escape" || (event.key === "Tab" && tab === "close")) {
    event.preventDefault();
    event.stopPropagation();
    close();
    return;
  }
  if (event.key === "Tab" && typeof tab === "function") {
    tab();
    return;
  }
  menuMove(event);
}
