import { readStored, writeStored } from "../prefs/storage";
import { THEME_KEY } from "./keys";

export type ThemeChoice = "light" | "dark" | "system";

export function normaliseTheme(value: unknown): ThemeChoice {
  return value === "light" || value === "dark" ? value : "system";
}

/** The stored light/dark choice; anything but "light" or "dark" reads as "system". */
export function readTheme(): ThemeChoice {
  return normaliseTheme(readStored(THEME_KEY));
}

export function applyTheme(choice: ThemeChoice, root: HTMLElement = document.documentElement) {
  root.setAttribute("data-theme", choice);
}

/** Stores the choice (ignored when storage refuses) and applies it at once. */
export function setTheme(choice: ThemeChoice, root?: HTMLElement): void {
  writeStored(THEME_KEY, choice);
  applyTheme(choice, root);
}

/**
 * Applies the stored choice now and follows changes that other windows make to it.
 * Returns the function that stops following.
 */
export function followStoredTheme(win: Window = window): () => void {
  applyTheme(readTheme(), win.document.documentElement);
  const onStorage = (event: StorageEvent) => {
    if (event.key === THEME_KEY || event.key === null) {
      applyTheme(
        normaliseTheme(event.newValue ?? readStored(THEME_KEY)),
        win.document.documentElement,
      );
    }
  };
  win.addEventListener("storage", onStorage);
  return () => win.removeEventListener("storage", onStorage);
}
