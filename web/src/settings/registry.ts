// Pages other areas put into Settings, by navigation key ("account:appearance",
// "workspace:members", "agents", "computers", "profile", ...).
import type { ComponentType } from "react";
import type { LayoutHint } from "./layout";
import type { SettingsTarget } from "./nav";

export interface SettingsPageProps {
  /** The target Settings were opened at. */
  target: SettingsTarget;
  layout: LayoutHint;
  onNavigate(target: SettingsTarget): void;
  /** Opens a conversation, leaving Settings. */
  onOpenConversation?: (id: string) => void;
}

export type SettingsPage = ComponentType<SettingsPageProps>;

export interface SettingsPages {
  register(key: string, page: SettingsPage): () => void;
  get(key: string): SettingsPage | undefined;
  subscribe(fn: () => void): () => void;
  /** Changes on every registration, for `useSyncExternalStore`. */
  version(): number;
}

export function createSettingsPages(): SettingsPages {
  const pages = new Map<string, SettingsPage>();
  const listeners = new Set<() => void>();
  let version = 0;
  const changed = () => {
    version += 1;
    for (const fn of listeners) fn();
  };
  return {
    register(key, page) {
      pages.set(key, page);
      changed();
      return () => {
        if (pages.get(key) !== page) return;
        pages.delete(key);
        changed();
      };
    },
    get: (key) => pages.get(key),
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    version: () => version,
  };
}

/** The app's own pages; tests pass a fresh `createSettingsPages()` to the view instead. */
export const settingsPages = createSettingsPages();

/** Puts a page into the app's Settings; returns a function that takes it out again. */
export function registerSettingsPage(key: string, page: SettingsPage): () => void {
  return settingsPages.register(key, page);
}
