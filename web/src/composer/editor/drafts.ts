// Unsent text per composer, kept in local storage as an ordered map of the last 50 drafts.
// Writes wait for a pause in typing, and happen at once when the page goes away.
import { DRAFTS_KEY, readStored, writeStored } from "../../lib/storageKeys";

export { DRAFTS_KEY };

const KEEP = 50;
const WRITE_DELAY_MS = 400;

let drafts: Map<string, string> | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let listening = false;

function load(): Map<string, string> {
  if (drafts) return drafts;
  drafts = new Map();
  try {
    const stored: unknown = JSON.parse(readStored(DRAFTS_KEY) ?? "{}");
    if (stored && typeof stored === "object" && !Array.isArray(stored)) {
      for (const [key, text] of Object.entries(stored)) {
        if (typeof text === "string" && text.trim()) drafts.set(key, text);
      }
    }
  } catch {
    // A damaged store starts empty.
  }
  return drafts;
}

function flush(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const map = load();
  while (map.size > KEEP) map.delete(map.keys().next().value!);
  writeStored(DRAFTS_KEY, JSON.stringify(Object.fromEntries(map)));
}

function flushIfPending(): void {
  if (timer !== null) flush();
}

function onVisibility(): void {
  if (document.visibilityState === "hidden") flushIfPending();
}

function listen(): void {
  if (listening || typeof window === "undefined") return;
  listening = true;
  // Closing or reloading inside the write delay would otherwise lose the last words.
  window.addEventListener("pagehide", flushIfPending);
  document.addEventListener("visibilitychange", onVisibility);
}

/** The draft stored under this key, or "". */
export function readDraft(key: string): string {
  return load().get(key) ?? "";
}

/** Stores the draft as the newest one; an empty text deletes it. */
export function writeDraft(key: string, text: string): void {
  const map = load();
  const keep = text.trim() !== "";
  const last = [...map.keys()].at(-1);
  if (keep ? last === key && map.get(key) === text : !map.has(key)) return;
  map.delete(key);
  if (keep) map.set(key, text);
  listen();
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(flush, WRITE_DELAY_MS);
}

/** Forgets what was read and any pending write; the next use reads the store again. */
export function resetDraftsForTests(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  drafts = null;
}
