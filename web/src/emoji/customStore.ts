// The workspace's custom emoji for the page: one sorted list, kept fresh by one poller per REST
// client and replaced whole by the realtime `emoji.updated` event. Every change rewrites the
// generated style sheet.
import {
  fetchCustomEmoji,
  parseCustomEmojiList,
  type CustomEmoji,
  type CustomEmojiApi,
} from "../lib/api/customEmoji";
import { browserPage, type PageEnv } from "../lib/live/page";
import { applyCustomEmojiCss, buildCustomEmojiCss } from "./styleSheet";

export const POLL_MS = 7_200_000;
export const FOCUS_REFRESH_MS = 3_600_000;

const EMPTY: readonly CustomEmoji[] = Object.freeze([]);

let list: readonly CustomEmoji[] = EMPTY;
let changes = 0;
const listeners = new Set<() => void>();

export function subscribeCustomEmoji(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function customEmojiSnapshot(): readonly CustomEmoji[] {
  return list;
}

/** Replaces the list (sorted by name in locale order) and redraws the style sheet. */
export function replaceCustomEmoji(next: readonly CustomEmoji[]): void {
  list = next.length
    ? Object.freeze([...next].sort((a, b) => a.name.localeCompare(b.name)))
    : EMPTY;
  changes += 1;
  if (typeof document !== "undefined") applyCustomEmojiCss(buildCustomEmojiCss(list));
  for (const listener of [...listeners]) listener();
}

interface Poller {
  api: CustomEmojiApi;
  users: number;
  stop(): void;
}

let poller: Poller | null = null;
// The client the list belongs to; another client starts from an empty list.
let owner: CustomEmojiApi | null = null;

function startPoller(api: CustomEmojiApi, page: PageEnv): Poller {
  let stopped = false;
  let busy = false;
  let lastFetch = -Infinity;
  const fetchNow = () => {
    if (stopped || busy) return;
    busy = true;
    const before = changes;
    fetchCustomEmoji(api).then(
      (fetched) => {
        busy = false;
        if (stopped) return;
        lastFetch = page.now();
        // A realtime update that came in meanwhile is newer than this answer.
        if (changes === before) replaceCustomEmoji(fetched);
      },
      () => {
        // The last list stays; the next interval or focus tries again.
        busy = false;
      },
    );
  };
  const interval = page.setInterval(fetchNow, POLL_MS);
  const offFocus = page.listen("focus", () => {
    if (page.now() - lastFetch > FOCUS_REFRESH_MS) fetchNow();
  });
  fetchNow();
  return {
    api,
    users: 0,
    stop() {
      stopped = true;
      page.clearInterval(interval);
      offFocus();
    },
  };
}

/**
 * Starts (or joins) the poller of this client; returns its release. The poller stops when its
 * last user releases it.
 */
export function joinCustomEmojiPoller(
  api: CustomEmojiApi,
  page: PageEnv = browserPage,
): () => void {
  if (owner !== api) {
    poller?.stop();
    poller = null;
    owner = api;
    replaceCustomEmoji(EMPTY);
  }
  poller ??= startPoller(api, page);
  const mine = poller;
  mine.users += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    mine.users -= 1;
    if (mine.users === 0) {
      mine.stop();
      if (poller === mine) poller = null;
    }
  };
}

/** The payload of an `emoji.updated` event for this client's list; other payloads are ignored. */
export function receiveEmojiUpdated(api: CustomEmojiApi, payload: unknown): void {
  if (owner !== api || !Array.isArray(payload)) return;
  replaceCustomEmoji(parseCustomEmojiList(payload));
}

/** Forgets the list and stops any poller; for tests. */
export function resetCustomEmojiForTests(): void {
  poller?.stop();
  poller = null;
  owner = null;
  replaceCustomEmoji(EMPTY);
}
