// The relay card's rules, kept apart from the view: what it offers, what it refuses, and the
// phrases it shows.
import { countOf, shortStamp } from "../../lib/dates";
import { RELAY_TOKEN_PREFIX } from "../../lib/computerToken";
import {
  ACTIVITY_LABELS,
  EVENT_KINDS,
  PERMISSIONS,
  VIA_LABELS,
  type RelayActivity,
  type RelayCommand,
  type RelayEvent,
  type RelayMessageAction,
  type RelayPermission,
  type Relay,
} from "../types";

/** Who is looking at the card. */
export interface Viewer {
  memberId: string;
  owner: boolean;
}

/** Made in this workspace, not installed from another one. */
export function isOwnRelay(relay: Pick<Relay, "source">): boolean {
  return !relay.source;
}

/** An owner looking at a relay someone else made here. */
export function othersRelay(relay: Pick<Relay, "createdBy" | "source">, viewer: Viewer): boolean {
  return viewer.owner && isOwnRelay(relay) && relay.createdBy !== viewer.memberId;
}

/** "Ana's", or "A former member's" when the maker has left. */
export function creatorLabel(name: string | null | undefined): string {
  return name ? `${name}'s` : "A former member's";
}

export function lastActiveText(at: string | null | undefined, now: Date): string {
  if (!at) return "Hasn't done anything yet";
  return `Last active ${shortStamp(at, now)}`;
}

export function otherWorkspaces(n: number): string {
  return countOf(n, "other workspace");
}

export function deleteConfirmation(relay: Pick<Relay, "installs">): string {
  const n = relay.installs ?? 0;
  return n > 0 ? `Delete, here and in ${otherWorkspaces(n)}` : "Delete relay";
}

export function tokenDisplay(hint: string): string {
  return `${RELAY_TOKEN_PREFIX}…${hint}`;
}

// Permissions ---------------------------------------------------------------------------------

const PERMISSION_ORDER: readonly RelayPermission[] = PERMISSIONS.map((p) => p.id);
const EVENT_ORDER: readonly RelayEvent[] = EVENT_KINDS.map((e) => e.id);

export function permissionInfo(id: RelayPermission) {
  return PERMISSIONS.find((p) => p.id === id)!;
}

export function eventInfo(id: RelayEvent) {
  return EVENT_KINDS.find((e) => e.id === id)!;
}

/**
 * The permissions the card offers, in order. A relay installed from elsewhere offers only what it
 * has and what it asks for; message actions only with that feature.
 */
export function permissionOffers(
  relay: Pick<Relay, "permissions" | "source">,
  messageActions: boolean,
): RelayPermission[] {
  const wanted = (id: RelayPermission) =>
    !relay.source || relay.permissions.includes(id) || relay.source.wants.includes(id);
  return PERMISSION_ORDER.filter(
    (id) => (id !== "message-actions" || messageActions) && wanted(id),
  );
}

export const LAST_PERMISSION_TEXT = "Give it at least one permission, or turn it off.";

/** The permissions after a switch, in order; `refused` when that would leave none. */
export function togglePermission(
  current: readonly RelayPermission[],
  id: RelayPermission,
  on: boolean,
): { permissions: RelayPermission[] } | { refused: string } {
  const next = on ? [...current, id] : current.filter((p) => p !== id);
  if (next.length === 0) return { refused: LAST_PERMISSION_TEXT };
  return { permissions: inOrder(next, PERMISSION_ORDER) };
}

/** The ids that are in `order`, in that order, each once. */
function inOrder<T extends string>(ids: readonly T[], order: readonly T[]): T[] {
  return order.filter((id) => ids.includes(id));
}

/** What an installed relay newly asks for, minus what it already has. */
export function newAsks(relay: Pick<Relay, "permissions" | "source">): RelayPermission[] {
  const wants = relay.source?.wants ?? [];
  return inOrder(
    wants.filter((id) => !relay.permissions.includes(id)),
    PERMISSION_ORDER,
  );
}

/** "CI now also asks to: read, react." with the message-actions note when that is asked. */
export function newAsksText(
  relay: Pick<Relay, "name" | "source">,
  asks: readonly RelayPermission[],
): string {
  const labels = asks.map((id) => permissionInfo(id).label.toLowerCase()).join(", ");
  let text = `${relay.name} now also asks to: ${labels}.`;
  if (asks.includes("message-actions")) {
    text += ` With message actions, a message someone picks from its menu entries is sent to ${relay.source?.workspaceName ?? "its workspace"}'s relay, even without Read.`;
  }
  return text;
}

/**
 * Only some calls say the client understands message actions; the others are answered without
 * that permission, though the server keeps it. The card keeps what it knew from before.
 */
export function keepUnsaid(before: Pick<Relay, "permissions" | "source">, answer: Relay): Relay {
  const id: RelayPermission = "message-actions";
  const keep = (now: RelayPermission[], had: readonly RelayPermission[]) =>
    had.includes(id) && !now.includes(id) ? inOrder([...now, id], PERMISSION_ORDER) : now;
  const source =
    answer.source && before.source
      ? { ...answer.source, wants: keep(answer.source.wants, before.source.wants) }
      : answer.source;
  return { ...answer, permissions: keep(answer.permissions, before.permissions), source };
}

// Rooms ---------------------------------------------------------------------------------------

export interface RoomChoice {
  id: string;
  name: string;
  joined: boolean;
}

/**
 * Rooms "Add to a room…" lists: every room for an owner looking at someone else's relay, else the
 * rooms the viewer is in; never the ones it is already in.
 */
export function roomsOffered(
  relay: Pick<Relay, "rooms" | "createdBy" | "source">,
  rooms: readonly RoomChoice[],
  viewer: Viewer,
): RoomChoice[] {
  // An installed relay was made elsewhere, so it is never the viewer's own either.
  const all = viewer.owner && (!!relay.source || relay.createdBy !== viewer.memberId);
  const added = new Set(relay.rooms.map((r) => r.id));
  return rooms.filter((r) => (all || r.joined) && !added.has(r.id));
}

// Webhook events ------------------------------------------------------------------------------

export interface EventOffer {
  id: RelayEvent;
  /** "Needs the Read permission" when its permission is missing. */
  disabled: string | null;
}

/** The event kinds the webhook may send, in table order. */
export function eventOffers(
  permissions: readonly RelayPermission[],
  relayDms: boolean,
): EventOffer[] {
  return EVENT_KINDS.filter((e) => relayDms || e.feature !== "relay-dms").map((e) => ({
    id: e.id,
    disabled:
      e.needs && !permissions.includes(e.needs)
        ? `Needs the ${permissionInfo(e.needs).label} permission`
        : null,
  }));
}

/** A change of the chosen kinds, kept in table order. */
export function toggleEvent(
  current: readonly RelayEvent[],
  id: RelayEvent,
  on: boolean,
): RelayEvent[] {
  const next = on ? [...current, id] : current.filter((e) => e !== id);
  return inOrder(next, EVENT_ORDER);
}

/** The kinds that are saved: only offered ones whose permission is there. */
export function eventsToSave(
  chosen: readonly RelayEvent[],
  permissions: readonly RelayPermission[],
  relayDms: boolean,
): RelayEvent[] {
  const allowed = eventOffers(permissions, relayDms)
    .filter((o) => !o.disabled)
    .map((o) => o.id);
  return inOrder(chosen, allowed);
}

/** An http or https address. */
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return url.protocol === "http:" || url.protocol === "https:";
  } catch {
    return false;
  }
}

export interface WebhookDraft {
  eventUrl: string;
  events: RelayEvent[];
}

export function sameWebhook(a: WebhookDraft, b: WebhookDraft): boolean {
  return a.eventUrl.trim() === b.eventUrl.trim() && a.events.join() === b.events.join();
}

// Commands ------------------------------------------------------------------------------------

/** Lower-case letters, digits and "-": what a command name may hold, as it is typed. */
export function cleanCommandName(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9-]/g, "");
}

export const COMMAND_NAME = /^[a-z0-9-]+$/;

/** Whether the command list can be saved: changed, and every name filled and well-formed. */
export function commandsSavable(
  draft: readonly RelayCommand[],
  saved: readonly RelayCommand[],
): boolean {
  if (draft.some((c) => !COMMAND_NAME.test(c.name))) return false;
  return JSON.stringify(draft.map(commandKey)) !== JSON.stringify(saved.map(commandKey));
}

const commandKey = (c: RelayCommand) => [c.name, c.usage, c.description];

/** "/a, /b: in the rooms it's in." */
export function commandListText(commands: readonly Pick<RelayCommand, "name">[]): string {
  return `${commands.map((c) => `/${c.name}`).join(", ")}: in the rooms it's in.`;
}

// Message actions -----------------------------------------------------------------------------

export const MAX_ACTIONS = 5;
export const ACTION_LABEL_MAX = 40;
export const ACTION_ID_MAX = 64;
export const ACTION_ID = /^[A-Za-z0-9_.:-]+$/;

/** The characters an action id may hold, as it is typed. */
export function cleanActionId(text: string): string {
  return text.replace(/[^A-Za-z0-9_.:-]/g, "").slice(0, ACTION_ID_MAX);
}

export function canAddAction(actions: readonly unknown[]): boolean {
  return actions.length < MAX_ACTIONS;
}

/** Whether the actions can be saved: changed, at most five, each with a label and a good id. */
export function actionsSavable(
  draft: readonly RelayMessageAction[],
  saved: readonly RelayMessageAction[],
): boolean {
  if (draft.length > MAX_ACTIONS) return false;
  const bad = draft.some(
    (a) =>
      a.label.trim() === "" ||
      a.label.length > ACTION_LABEL_MAX ||
      a.id.length > ACTION_ID_MAX ||
      !ACTION_ID.test(a.id),
  );
  if (bad) return false;
  const key = (list: readonly RelayMessageAction[]) =>
    JSON.stringify(list.map((a) => [a.id, a.label.trim()]));
  return key(draft) !== key(saved);
}

// Sharing -------------------------------------------------------------------------------------

export function sharingText(relay: Pick<Relay, "distributable" | "installs">): string {
  const n = relay.installs ?? 0;
  if (relay.distributable) {
    return n > 0
      ? `Shared: installed in ${otherWorkspaces(n)}.`
      : "Shared, not installed anywhere else yet.";
  }
  // Sharing stopped after others installed it: they keep it, so it isn't only here.
  return n > 0
    ? `Not shared any more: still installed in ${otherWorkspaces(n)}.`
    : "Only this workspace has it.";
}

// Incoming webhooks ---------------------------------------------------------------------------

export function webhookLine(
  hook: { roomId: string; hint: string; lastUsedAt?: string | null },
  roomName: string | undefined,
  now: Date,
): string {
  const used = hook.lastUsedAt ? `used ${shortStamp(hook.lastUsedAt, now)}` : "not used yet";
  return `into #${roomName ?? "a room"} · …${hook.hint} · ${used}`;
}

// Activity ------------------------------------------------------------------------------------

export interface ActivityLine {
  /** "Heard a mention in #eng · webhook" */
  text: string;
  /** The detail of actions that don't fold it into the text. */
  detail: string | null;
  refused: boolean;
}

export function activityLine(
  entry: Pick<RelayActivity, "action" | "detail" | "roomId" | "via">,
  roomName: (id: string) => string | undefined,
): ActivityLine {
  const detail = entry.detail?.trim() || "";
  let text = ACTIVITY_LABELS[entry.action] ?? entry.action;
  const folded = entry.action === "event" || entry.action === "command";
  if (detail && entry.action === "event") text += ` a ${detail}`;
  if (detail && entry.action === "command") text += ` ${detail}`;
  const room = entry.roomId ? roomName(entry.roomId) : undefined;
  if (room) text += ` in #${room}`;
  const via = entry.via ? (VIA_LABELS[entry.via] ?? entry.via) : "";
  if (via) text += ` · ${via}`;
  return { text, detail: folded || !detail ? null : detail, refused: entry.action === "refused" };
}
