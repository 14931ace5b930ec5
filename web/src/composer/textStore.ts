// The composer's text outside React state: the parts that show it (hints, previews, the slash
// host, the agent note) subscribe to it, so a keystroke re-renders them and not the composer.
import { useSyncExternalStore } from "react";

export interface ComposerText {
  markdown: string;
  plain: string;
}

export const EMPTY_TEXT: ComposerText = { markdown: "", plain: "" };

export class TextStore {
  private value: ComposerText;
  private listeners = new Set<() => void>();

  constructor(initial: ComposerText = EMPTY_TEXT) {
    this.value = initial;
  }

  get = (): ComposerText => this.value;

  set(markdown: string, plain: string): void {
    if (markdown === this.value.markdown && plain === this.value.plain) return;
    this.value = { markdown, plain };
    for (const listener of this.listeners) listener();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

export function useComposerText(store: TextStore): ComposerText {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
