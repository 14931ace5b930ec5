// The agent portrait a user picked on this device, kept per server and workspace.
import { readStored, writeStored } from "../../lib/prefs/storage";

export const PORTRAIT_IDS = [
  "red-panda",
  "lynx",
  "hare",
  "raven",
  "tortoise",
  "deer",
  "seal",
  "hedgehog",
  "chameleon",
  "snow-leopard",
] as const;
export type PortraitId = (typeof PORTRAIT_IDS)[number];

export function isPortraitId(value: unknown): value is PortraitId {
  return typeof value === "string" && (PORTRAIT_IDS as readonly string[]).includes(value);
}

/** The bundled picture of a portrait, served from the page's own assets. */
export function portraitUrl(id: PortraitId): string {
  return `/portraits/${id}.png`;
}

export interface PortraitChoice {
  portraitId: PortraitId;
  /** True until the server has the picture. */
  pending: boolean;
  /** True when the user picked it. */
  explicit: boolean;
  /** A data URL of a WebP, JPEG or PNG picture. */
  customPhoto?: string;
}

const MAX_PHOTO_CHARS = 2_000_000;
const PHOTO = /^data:image\/(webp|jpeg|png);base64,[A-Za-z0-9+/]+={0,2}$/;

export function isValidCustomPhoto(value: unknown): value is string {
  return typeof value === "string" && value.length <= MAX_PHOTO_CHARS && PHOTO.test(value);
}

/** The scope key part: the JSON of [server address without trailing slashes, workspace id]. */
export function portraitScope(serverUrl: string, workspaceId: string): string {
  return JSON.stringify([serverUrl.replace(/\/+$/, ""), workspaceId]);
}

const keyOf = (scope: string, agentId: string) => `pellmora:agent-avatar:v1:${scope}:${agentId}`;

const memory = new Map<string, string>();
const listeners = new Set<() => void>();
let version = 0;

export function subscribePortraitChoices(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

/** Changes whenever a choice is written, for components that re-read. */
export function portraitChoicesVersion(): number {
  return version;
}

/** Reads a stored value into a choice; unknown portrait ids are ignored, bad photos dropped. */
export function parsePortraitChoice(text: string | null | undefined): PortraitChoice | null {
  if (!text) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== "object") return null;
  const o = raw as Record<string, unknown>;
  if (!isPortraitId(o.portraitId)) return null;
  const choice: PortraitChoice = {
    portraitId: o.portraitId,
    pending: o.pending === true,
    explicit: o.explicit === true,
  };
  if (isValidCustomPhoto(o.customPhoto)) choice.customPhoto = o.customPhoto;
  return choice;
}

export function readPortraitChoice(scope: string, agentId: string): PortraitChoice | null {
  const key = keyOf(scope, agentId);
  return parsePortraitChoice(readStored(key) ?? memory.get(key));
}

export function writePortraitChoice(scope: string, agentId: string, choice: PortraitChoice): void {
  const clean: PortraitChoice = {
    portraitId: choice.portraitId,
    pending: choice.pending,
    explicit: choice.explicit,
  };
  if (isValidCustomPhoto(choice.customPhoto)) clean.customPhoto = choice.customPhoto;
  const key = keyOf(scope, agentId);
  const text = JSON.stringify(clean);
  memory.set(key, text);
  writeStored(key, text);
  version++;
  for (const fn of listeners) fn();
}

export function randomPortraitId(random: () => number = Math.random): PortraitId {
  return PORTRAIT_IDS[Math.min(9, Math.floor(random() * 10))]!;
}

/** The agent's choice, drawing and storing a random pending one when there is none. */
export function ensurePortraitChoice(
  scope: string,
  agentId: string,
  random: () => number = Math.random,
): PortraitChoice {
  const existing = readPortraitChoice(scope, agentId);
  if (existing) return existing;
  const choice: PortraitChoice = {
    portraitId: randomPortraitId(random),
    pending: true,
    explicit: false,
  };
  writePortraitChoice(scope, agentId, choice);
  return choice;
}

/** Forgets the in-memory copies; for tests. */
export function resetPortraitMemoryForTests(): void {
  memory.clear();
}
