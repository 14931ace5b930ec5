// Ctrl+Shift (Cmd+Shift on macOS) with Space or H: mute, and leave or start a huddle. The
// pop-out window forwards its keys to the main window, so they land here too.
import { useEffect } from "react";
import { desktop, type Platform } from "../../desktop";
import { useLiveWorkspace } from "../../lib/live";
import type { Conversation } from "../../lib/live/types";
import type { HuddleEngine } from "./engine";

export type HuddleKey = "mute" | "huddle";

export function huddleKeyOf(
  event: Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">,
  platform: Platform,
): HuddleKey | null {
  const command = platform === "macos" ? event.metaKey : event.ctrlKey;
  if (!command || !event.shiftKey || event.altKey) return null;
  if (event.code === "Space" || event.key === " ") return "mute";
  if (event.code === "KeyH" || event.key.toLowerCase() === "h") return "huddle";
  return null;
}

export function shortcutLabels(platform: Platform): { mute: string; huddle: string } {
  return platform === "macos"
    ? { mute: "⌘⇧Space", huddle: "⌘⇧H" }
    : { mute: "Ctrl+Shift+Space", huddle: "Ctrl+Shift+H" };
}

/** A room or a direct message with someone else, open to the user's posts. */
export function canHoldHuddle(c: Conversation | undefined, viewerId: string): boolean {
  if (!c || c.purpose || c.archivedAt || c.canPost === false) return false;
  if (c.kind === "room") return true;
  return c.kind === "dm" && (c.memberIds ?? []).some((id) => id !== viewerId);
}

export function useHuddleKeys(engine: HuddleEngine, available: boolean, viewerId: string): void {
  const live = useLiveWorkspace();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = huddleKeyOf(event, desktop.platform);
      if (!key) return;
      const { current, view } = engine.getState();
      if (key === "mute") {
        if (!current) return;
        event.preventDefault();
        engine.setMuted(!(view?.muted ?? false));
        return;
      }
      if (!available) return;
      const state = live.store.getState();
      const openId = state.activeConversationId;
      event.preventDefault();
      if (current && (!openId || openId === current.roomId)) {
        engine.leave();
        return;
      }
      if (openId && canHoldHuddle(state.conversations.get(openId), viewerId)) {
        void engine.start(openId);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [engine, available, viewerId, live]);
}
