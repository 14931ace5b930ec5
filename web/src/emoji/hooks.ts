import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { CustomEmojiApi } from "../lib/api/customEmoji";
import { useLiveEvents } from "../lib/live";
import type { PageEnv } from "../lib/live/page";
import { customEntries } from "./codes";
import {
  customEmojiSnapshot,
  joinCustomEmojiPoller,
  receiveEmojiUpdated,
  subscribeCustomEmoji,
} from "./customStore";
import { loadEmoji, loadedEmoji, subscribeEmojiList } from "./data";
import type { EmojiEntry } from "./types";

/** The workspace's custom emoji, sorted by name. */
export function useCustomEmoji() {
  return useSyncExternalStore(subscribeCustomEmoji, customEmojiSnapshot, customEmojiSnapshot);
}

/** The custom emoji as list entries. */
export function useCustomEntries(): EmojiEntry[] {
  const list = useCustomEmoji();
  return useMemo(() => customEntries(list), [list]);
}

/** The standard emoji list, loading it on first use: null until it has loaded. */
export function useEmojiList(): { list: EmojiEntry[] | null; failed: boolean } {
  const list = useSyncExternalStore(subscribeEmojiList, loadedEmoji, loadedEmoji);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (list) return;
    let live = true;
    loadEmoji().catch(() => {
      if (live) setFailed(true);
    });
    return () => {
      live = false;
    };
  }, [list]);
  return { list, failed: failed && !list };
}

/**
 * Keeps the custom emoji of this client fresh while mounted: the shared poller and the
 * realtime `emoji.updated` event. Use inside the workspace provider.
 */
export function useCustomEmojiSync(api: CustomEmojiApi, page?: PageEnv): void {
  useEffect(() => joinCustomEmojiPoller(api, page), [api, page]);
  useLiveEvents("workspace", (event) => {
    if (event.type === "emoji.updated") receiveEmojiUpdated(api, event.emoji);
  });
}

export function CustomEmojiSync({ api, page }: { api: CustomEmojiApi; page?: PageEnv }) {
  useCustomEmojiSync(api, page);
  return null;
}
