// The rules of event cards that need no React: a relay card read as an event, the icon and
// style tables, the title's code parts and the meta chips. Everything arriving from a relay is
// checked here, so the views only draw known values.
import type { IconName } from "../../ui";
import type { Block, MessageRecord } from "../types";
import { listOf, str } from "../blocks/parts";
import { eventBlockOf, showsCardAsEvent, webUrl } from "./show";

export { cardShows, eventBlockOf, showsCardAsEvent, webUrl } from "./show";

export interface EventStatus {
  label: string;
  tone: string;
}

export interface EventMeta {
  text: string;
  code: boolean;
}

export interface EventItem {
  label: string;
  /** An http(s) address, else null. */
  url: string | null;
  text: string;
}

export interface EventInfo {
  icon: string;
  tone: string;
  title: string;
  /** An http(s) address, else null. */
  url: string | null;
  status: EventStatus | null;
  time: string;
  source: string;
  meta: EventMeta[];
  body: string;
  items: EventItem[];
  /** As the event carries them; the details panel reads them. */
  files: Record<string, unknown>[];
  log: string;
  description: string;
}

// ---- Icons and styles ----

const EVENT_ICONS: Record<string, IconName> = {
  issue: "circle-dot",
  pull: "git-pull-request",
  merge: "git-merge",
  commit: "git-commit",
  branch: "git-branch",
  release: "tag",
  deploy: "rocket",
  run: "workflow",
  comment: "message-square",
  review: "message-square-reply",
  check: "circle-check",
  alert: "triangle-alert",
  bug: "bug",
  bell: "bell",
  calendar: "calendar",
  file: "file-text",
  link: "link",
  person: "user",
  star: "star",
  info: "info",
};

/** A table's entry, or the fallback: only a table's own keys count ("constructor" is none). */
function lookup<T>(table: Record<string, T>, key: unknown, fallback: T): T {
  const k = str(key);
  return Object.hasOwn(table, k) ? table[k]! : fallback;
}

export const eventIcon = (name: unknown): IconName => lookup(EVENT_ICONS, name, "circle-dot");

export type CardStyle = "off" | "info" | "ok" | "bad" | "wait" | "merged";

const TONE_STYLES: Record<string, CardStyle> = {
  neutral: "off",
  note: "off",
  info: "info",
  tip: "merged",
  success: "ok",
  danger: "bad",
  warning: "wait",
  merged: "merged",
};

/** The card style of a tone; unknown tones are off. */
export const toneStyle = (tone: unknown): CardStyle => lookup(TONE_STYLES, tone, "off");

// ---- A relay card as an event ----

/** The tones a relay card may take. */
const CARD_TONES = new Set(["neutral", "success", "danger", "warning", "merged", "info"]);

type Card = NonNullable<MessageRecord["card"]>;

function statusOf(value: unknown): EventStatus | null {
  if (!value || typeof value !== "object") return null;
  const { label, tone } = value as { label?: unknown; tone?: unknown };
  return str(label) ? { label: str(label), tone: str(tone) } : null;
}

/** The tone of a relay card: its state's, else its own, else neutral. */
export function cardTone(card: Card): string {
  const state = card.state as { tone?: unknown } | undefined;
  for (const tone of [state?.tone, card.tone]) {
    if (typeof tone === "string" && CARD_TONES.has(tone)) return tone;
  }
  return "neutral";
}

function metaOf(value: unknown): EventMeta[] {
  return listOf<unknown>(value).flatMap((item): EventMeta[] => {
    if (typeof item === "string" || typeof item === "number") {
      return str(item) ? [{ text: str(item), code: false }] : [];
    }
    if (typeof item !== "object" || item === null) return [];
    const { text, code } = item as { text?: unknown; code?: unknown };
    const shown = str(text) || (typeof code === "string" ? code : "");
    return shown
      ? [{ text: shown, code: code === true || (typeof code === "string" && !!code) }]
      : [];
  });
}

function itemsOf(value: unknown): EventItem[] {
  return listOf<unknown>(value).flatMap((item): EventItem[] => {
    if (typeof item === "string") return item ? [{ label: "", url: null, text: item }] : [];
    if (typeof item !== "object" || item === null) return [];
    const { label, url, text } = item as { label?: unknown; url?: unknown; text?: unknown };
    return str(label) || str(text)
      ? [{ label: str(label), url: webUrl(url), text: str(text) }]
      : [];
  });
}

/** An event block's fields, checked. */
export function eventFromBlock(block: Block): EventInfo {
  return {
    icon: str(block.icon),
    tone: str(block.tone) || "neutral",
    title: str(block.title),
    url: webUrl(block.url),
    status: statusOf(block.status),
    time: str(block.time),
    source: str(block.source),
    meta: metaOf(block.meta),
    body: str(block.body),
    items: itemsOf(block.items),
    files: listOf<Record<string, unknown>>(block.files).filter((f) => typeof f === "object"),
    log: str(block.log),
    description: str(block.description),
  };
}

/** A relay card read as an event. */
export function eventFromCard(card: Card): EventInfo {
  const title = str(card.title);
  const eyebrow = str(card.eyebrow);
  return {
    icon: str(card.icon),
    tone: cardTone(card),
    title: title || eyebrow || "Update",
    url: webUrl(card.url),
    status: statusOf(card.state),
    time: "",
    source: title ? eyebrow : "",
    meta: metaOf(card.meta),
    body: str(card.body),
    items: itemsOf(card.items),
    files: [],
    log: str(card.code),
    description: "",
  };
}

/** The event a message shows as an event card, or null. */
export function messageEvent(message: MessageRecord, authorKind?: string): EventInfo | null {
  const block = eventBlockOf(message);
  if (block) return eventFromBlock(block);
  return showsCardAsEvent(message, authorKind) ? eventFromCard(message.card!) : null;
}

export interface CardLink {
  label: string;
  url: string;
}

/** A card's links that can open: http(s) only, labelled by their address when unlabelled. */
export function cardLinks(card: Card): CardLink[] {
  return listOf<{ label?: unknown; url?: unknown }>(card.links).flatMap((link) => {
    const url = webUrl(link.url);
    return url ? [{ label: str(link.label).trim() || url, url }] : [];
  });
}

/** The links under a relay card shown as an event: not its own address, not "Open on GitHub". */
export function relayExtraLinks(card: Card): CardLink[] {
  const own = webUrl(card.url);
  return cardLinks(card).filter(
    (link) => link.url !== own && link.label.toLowerCase() !== "open on github",
  );
}

export interface CardField {
  title: string;
  value: string;
  short: boolean;
}

export function cardFields(card: Card): CardField[] {
  return listOf<{ title?: unknown; value?: unknown; short?: unknown }>(card.fields).flatMap((f) =>
    str(f.title) || str(f.value)
      ? [{ title: str(f.title), value: str(f.value), short: f.short === true }]
      : [],
  );
}

// ---- Titles ----

export interface TitlePart {
  text: string;
  code: boolean;
}

/** The title as text, with its backquotes taken out. */
export function plainTitle(title: string): string {
  return title.replace(/`/g, "");
}

function backquoteParts(title: string): TitlePart[] | null {
  let pieces = title.split("`");
  // An unmatched last backquote stays as it was written.
  if (pieces.length % 2 === 0) {
    pieces = [...pieces.slice(0, -2), `${pieces[pieces.length - 2]}\`${pieces[pieces.length - 1]}`];
  }
  if (pieces.length < 3) return null;
  return pieces.flatMap((text, i) => (text ? [{ text, code: i % 2 === 1 }] : []));
}

const BRANCH_CHANGE = /\bbranch\b[^]*\b(created|deleted)\b|\b(created|deleted)\b[^]*\bbranch\b/i;
const PUSH_SOURCE = /·\s*push\s*$/i;

/**
 * The title in plain and code parts: parts between backquotes are code; a one-word title of a
 * branch created or deleted is code; in a push the part after the last " to " is code.
 */
export function titleParts(title: string, source: string): TitlePart[] {
  if (!title) return [];
  const quoted = backquoteParts(title);
  if (quoted) return quoted;
  if (BRANCH_CHANGE.test(source) && /^\S+$/.test(title.trim())) {
    return [{ text: title.trim(), code: true }];
  }
  if (PUSH_SOURCE.test(source)) {
    const at = title.lastIndexOf(" to ");
    const target = at >= 0 ? title.slice(at + 4) : "";
    if (target.trim()) {
      return [
        { text: title.slice(0, at + 4), code: false },
        { text: target, code: true },
      ];
    }
  }
  return [{ text: title, code: false }];
}

// ---- Meta chips ----

export type ChipPart = { text: string; mark?: "add" | "del" };

export type MetaChip =
  | { kind: "branches"; from: string; to: string }
  | { kind: "code"; text: string }
  | { kind: "plain"; parts: ChipPart[] };

/** "a → b" as the two branches, else null. */
export function branchPair(text: string): { from: string; to: string } | null {
  const m = /^\s*(\S.*?)\s*→\s*(\S.*?)\s*$/.exec(text);
  return m ? { from: m[1]!, to: m[2]! } : null;
}

const COUNT = /(^|\s)([+\-−])(\d+)(?=\s|$)/g;

/** A plain chip's text with "+n" marked added and "-n" marked removed, written "−n". */
export function countParts(text: string): ChipPart[] {
  const parts: ChipPart[] = [];
  let last = 0;
  for (const m of text.matchAll(COUNT)) {
    const start = m.index + m[1]!.length;
    if (start > last) parts.push({ text: text.slice(last, start) });
    const added = m[2] === "+";
    parts.push({ text: `${added ? "+" : "−"}${m[3]}`, mark: added ? "add" : "del" });
    last = m.index + m[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last) });
  return parts;
}

export function metaChip(meta: EventMeta): MetaChip {
  if (meta.code) {
    const pair = branchPair(meta.text);
    return pair ? { kind: "branches", ...pair } : { kind: "code", text: meta.text };
  }
  return { kind: "plain", parts: countParts(meta.text) };
}
