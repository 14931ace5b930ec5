// The rules of rich-message blocks that need no React: ids, which blocks show, tones,
// availability, the values sent to the server and the phrases of the interactive blocks.
import type { Block, BlockElement, BlockState, MessageRecord } from "../types";
import { isolateText, isolated } from "../../lib/bidi";

/** A block and the id it is addressed by. */
export interface PlacedBlock {
  block: Block;
  id: string;
}

/**
 * A block's id: its own `block_id`, else the prefix and its index. Prefixes: "b" at the top,
 * "{parent}.{column}." inside columns, "{parent}." inside details, "p" in private answers and
 * dialogs.
 */
export function blockIdOf(block: Block, index: number, prefix: string): string {
  return typeof block.block_id === "string" && block.block_id ? block.block_id : prefix + index;
}

export const columnPrefix = (parent: string, column: number) => `${parent}.${column}.`;
export const detailsPrefix = (parent: string) => `${parent}.`;

export function placeBlocks(blocks: readonly Block[], prefix: string): PlacedBlock[] {
  return blocks
    .filter((b): b is Block => !!b && typeof b === "object" && typeof b.type === "string")
    .map((block, i) => ({ block, id: blockIdOf(block, i, prefix) }));
}

/** Left to the event details panel when the message has an event block. */
const DETAIL_TYPES = new Set(["facts", "steps", "columns", "details"]);

export function elementsOf(block: Block): BlockElement[] {
  const list = block.elements;
  return Array.isArray(list) ? list.filter((e): e is BlockElement => isElement(e)) : [];
}

function isElement(value: unknown): value is BlockElement {
  return !!value && typeof value === "object" && typeof (value as BlockElement).type === "string";
}

/** A button whose only effect is opening an address. */
export function isLinkOnly(element: BlockElement): boolean {
  return element.type === "button" && typeof element.url === "string" && element.value == null;
}

export interface ShowOptions {
  types?: readonly string[];
  keepLinks?: boolean;
}

/** The blocks of a message that show, with the ids they had before any was left out. */
export function visibleBlocks(blocks: readonly Block[], options: ShowOptions = {}): PlacedBlock[] {
  const placed = placeBlocks(blocks, "b");
  const hasEvent = placed.some((p) => p.block.type === "event");
  const { types, keepLinks = true } = options;
  let shown = types
    ? placed.filter((p) => types.includes(p.block.type))
    : hasEvent
      ? placed.filter((p) => !DETAIL_TYPES.has(p.block.type))
      : placed;
  const dropLinks = (!types && hasEvent) || !keepLinks;
  shown = shown.map((p) =>
    p.block.type === "actions" && dropLinks
      ? { ...p, block: { ...p.block, elements: elementsOf(p.block).filter((e) => !isLinkOnly(e)) } }
      : p,
  );
  return shown.filter((p) => p.block.type !== "actions" || elementsOf(p.block).length > 0);
}

// ---- Tones: only known values reach a class name or a CSS variable ----

export const TONES = [
  "neutral",
  "info",
  "tip",
  "success",
  "warning",
  "danger",
  "note",
  "merged",
] as const;
export type Tone = (typeof TONES)[number];

export function knownTone(value: unknown): Tone | null {
  return typeof value === "string" && (TONES as readonly string[]).includes(value)
    ? (value as Tone)
    : null;
}

export const toneOf = (value: unknown): Tone => knownTone(value) ?? "neutral";

export type ButtonStyle = "primary" | "danger" | "neutral";

export function buttonStyle(value: unknown): ButtonStyle {
  return value === "primary" || value === "danger" ? value : "neutral";
}

export function isRelayMessage(message: MessageRecord, authorKind?: string): boolean {
  return !!message.bot || authorKind === "relay";
}

/** The classes of a message's blocks: a relay's card (without an event block) is toned. */
export function blocksClass(message: MessageRecord, relay: boolean): string {
  const card = message.card;
  const hasEvent = (message.blocks ?? []).some((b) => b?.type === "event");
  if (!relay || !card || hasEvent) return "pm-blocks";
  const tone = knownTone(card.tone) ?? knownTone(card.state?.tone) ?? "neutral";
  return `pm-blocks pm-relaycard pm-relaycard--${tone}`;
}

// ---- Availability ----

export interface Viewer {
  memberId: string;
  isOwner: boolean;
}

export const NOT_YOURS = "This isn't yours to answer";
export const ALREADY_DONE = "Already done";

export interface Availability {
  disabled: boolean;
  title?: string;
}

function listOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

/** Whether the viewer may use an element, with the reason when not. */
export function availability(
  element: BlockElement,
  viewer: Viewer,
  state: BlockState | undefined,
): Availability {
  const who = element.who as { people?: unknown; owners?: unknown } | undefined;
  if (who && typeof who === "object") {
    const allowed =
      listOf(who.people).includes(viewer.memberId) || (who.owners === true && viewer.isOwner);
    if (!allowed) return { disabled: true, title: NOT_YOURS };
  }
  const id = element.action_id ?? "";
  if (id && listOf(state?.spent).includes(id)) return { disabled: true, title: ALREADY_DONE };
  if (id && element.once) {
    const used = state?.used as Record<string, unknown> | undefined;
    if (listOf(used?.[id]).includes(viewer.memberId)) {
      return { disabled: true, title: ALREADY_DONE };
    }
  }
  if (element.type === "button" && element.disabled === true) return { disabled: true };
  return { disabled: false };
}

// ---- Values ----

/** A control's value as kept and sent: one value or a list. */
export type ControlValue = { value: string } | { values: string[] };
export type ControlValues = Record<string, ControlValue>;

/** Element types that hold a value of their own. */
const VALUE_TYPES = new Set([
  "menu",
  "datepicker",
  "timepicker",
  "checkboxes",
  "radio",
  "toggle",
  "rating",
  "input",
]);

/** Every element of the blocks, those nested in columns, details, forms and accessories too. */
export function allElements(blocks: readonly Block[]): BlockElement[] {
  const out: BlockElement[] = [];
  const walk = (list: readonly unknown[]) => {
    for (const raw of list) {
      if (!raw || typeof raw !== "object") continue;
      const block = raw as Block;
      out.push(...elementsOf(block));
      if (Array.isArray(block.fields)) out.push(...block.fields.filter(isElement));
      if (isElement(block.accessory)) out.push(block.accessory);
      if (Array.isArray(block.blocks)) walk(block.blocks);
      if (Array.isArray(block.columns)) {
        for (const column of block.columns as { blocks?: unknown }[]) {
          if (column && Array.isArray(column.blocks)) walk(column.blocks);
        }
      }
    }
  };
  walk(blocks);
  return out;
}

/** The value an untouched control shows. */
export function initialValue(element: BlockElement): ControlValue | null {
  const initial = element.initial;
  if (Array.isArray(initial)) return { values: initial.map(String) };
  if (initial === undefined || initial === null) return null;
  if (element.type === "toggle")
    return { value: initial === true || initial === "true" ? "true" : "false" };
  return { value: String(initial) };
}

/** All current control values of a message: what was set, else what the control starts with. */
export function currentState(blocks: readonly Block[], values: ControlValues): ControlValues {
  const out: ControlValues = {};
  for (const element of allElements(blocks)) {
    const id = element.action_id;
    if (!id || !VALUE_TYPES.has(element.type)) continue;
    const initial = initialValue(element);
    if (initial) out[id] = initial;
  }
  return { ...out, ...values };
}

/** What a form sends for each field: its values, else its value, else its initial, else null. */
export function collectValues(
  fields: readonly BlockElement[],
  values: ControlValues,
): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const field of fields) {
    const id = field.action_id;
    if (!id) continue;
    const held = values[id] as { value?: string; values?: string[] } | undefined;
    out[id] = held?.values ?? held?.value ?? field.initial ?? null;
  }
  return out;
}

/** A required input (not `optional`) that is still empty. */
export function missingRequired(fields: readonly BlockElement[], values: ControlValues): boolean {
  return fields.some((field) => {
    if (field.type !== "input" || field.optional === true) return false;
    const held = field.action_id
      ? (values[field.action_id] as { value?: string } | undefined)
      : undefined;
    const text = held?.value ?? (typeof field.initial === "string" ? field.initial : "");
    return text.trim() === "";
  });
}

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

/** A random click id of ten base-36 characters. */
export function newClickId(random: () => number = Math.random): string {
  let out = "";
  for (let i = 0; i < 10; i++) out += BASE36[Math.floor(random() * 36) % 36];
  return out;
}

export interface OptionItem {
  text: string;
  value: string;
}

export function optionsOf(value: unknown): OptionItem[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((o): OptionItem[] => {
    if (typeof o === "string") return [{ text: o, value: o }];
    if (!o || typeof o !== "object") return [];
    const { text, value: v } = o as { text?: unknown; value?: unknown };
    const shown = typeof text === "string" ? text : v == null ? "" : String(v);
    return [{ text: shown, value: v == null ? shown : String(v) }];
  });
}

// ---- Interactive blocks ----

export function capitalise(text: string): string {
  return text ? text[0]!.toUpperCase() + text.slice(1) : text;
}

export interface Decision {
  member: string;
  decision: "approve" | "reject" | string;
  reason?: string;
}

export function decisionsOf(state: BlockState | undefined): Decision[] {
  const list = state?.decisions;
  return Array.isArray(list)
    ? list.filter((d): d is Decision => !!d && typeof (d as Decision).member === "string")
    : [];
}

export interface ApprovalHintInput {
  outcome?: string | null;
  required?: number;
  approvers: readonly string[];
  approvedCount: number;
  /** The phrase of `expiresAt` in local date and time. */
  until?: string | null;
}

/** "Needs 2 of 3 · 1 approved · until {time}", or the outcome once there is one. */
export function approvalHint({
  outcome,
  required = 1,
  approvers,
  approvedCount,
  until,
}: ApprovalHintInput): string {
  if (outcome) return capitalise(outcome);
  const of = approvers.length ? String(approvers.length) : "anyone here";
  let hint = `Needs ${required} of ${of} · ${approvedCount} approved`;
  if (until) hint += ` · until ${until}`;
  return hint;
}

export type RsvpAnswer = "going" | "maybe" | "no";

export function rsvpCounts(state: BlockState | undefined): Record<RsvpAnswer, number> {
  const counts = { going: 0, maybe: 0, no: 0 };
  const map = state?.rsvp;
  if (map && typeof map === "object") {
    for (const answer of Object.values(map as Record<string, unknown>)) {
      if (answer === "going" || answer === "maybe" || answer === "no") counts[answer] += 1;
    }
  }
  return counts;
}

export function placesLeft(limit: number, going: number): string {
  return `${Math.max(0, limit - going)} of ${limit} places left`;
}

export function whole(n: number, total: number): number {
  return total > 0 ? Math.round((n / total) * 100) : 0;
}

export interface PollFootInput {
  total: number;
  multiple?: boolean;
  anonymous?: boolean;
  closed?: boolean;
  closes?: string | null;
}

export function pollFoot({ total, multiple, anonymous, closed, closes }: PollFootInput): string {
  let foot = `${total} ${total === 1 ? "vote" : "votes"}`;
  if (multiple) foot += " · pick any";
  if (anonymous) foot += " · anonymous";
  if (closed) foot += " · closed";
  else if (closes) foot += ` · closes ${closes}`;
  return foot;
}

/** The options a vote sends: toggled (multiple), picked, or withdrawn (single, picked again). */
export function nextVote(mine: readonly number[], option: number, multiple: boolean): number[] {
  if (multiple) {
    return mine.includes(option)
      ? mine.filter((i) => i !== option)
      : [...mine, option].sort((a, b) => a - b);
  }
  return mine.length === 1 && mine[0] === option ? [] : [option];
}

/** "{A} and {B}", "{A} and {n} others"; the viewer reads "You". */
export function namesPhrase(names: readonly string[]): string {
  if (names.length === 0) return "";
  if (names.length === 1) return isolateText(names[0]!);
  if (names.length === 2) return isolated`${names[0]} and ${names[1]}`;
  return isolated`${names[0]} and ${names.length - 1} others`;
}

/** "@a", "@a or @b", "@a, @b or @c". */
export function loginsPhrase(logins: readonly string[]): string {
  const at = logins.map((l) => `@${l}`);
  if (at.length <= 1) return at.join("");
  return `${at.slice(0, -1).join(", ")} or ${at[at.length - 1]}`;
}
