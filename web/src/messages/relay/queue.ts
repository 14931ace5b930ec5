// Relays' answers to message actions, for the page: private answers and waiting forms under
// their messages, and the one form that is open. Results from a click may open a form at once;
// anything else waits until the user opens it.
import type { ToastOptions } from "../../ui";
import type { ActionResult, FormDialogSpec, PrivateAnswer } from "../types";

export interface RelayRef {
  id: string;
  name: string;
}

/** Whose answer it is and where it belongs. */
export interface RelayOrigin {
  viewerId: string;
  messageId: string;
  roomId: string;
  relay: RelayRef;
}

export interface AnswerEntry extends RelayOrigin {
  key: number;
  answer: PrivateAnswer;
}

export interface WaitingForm extends RelayOrigin {
  key: number;
  dialog: FormDialogSpec;
}

export interface OpenForm extends WaitingForm {
  errors: Record<string, string>;
  busy: boolean;
}

export interface RelayQueueState {
  answers: readonly AnswerEntry[];
  waiting: readonly WaitingForm[];
  form: OpenForm | null;
}

/** A click opens a form at once when none is open; later answers never do. */
export type ResultSource = "click" | "later";

export type Toast = (message: string, options?: ToastOptions) => void;

const EMPTY: RelayQueueState = { answers: [], waiting: [], form: null };

let state: RelayQueueState = EMPTY;
let nextKey = 1;
const listeners = new Set<() => void>();

function set(next: RelayQueueState): void {
  state = next;
  for (const fn of [...listeners]) fn();
}

export function subscribeRelayQueue(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}

export function relayQueue(): RelayQueueState {
  return state;
}

export function resetRelayQueueForTests(): void {
  state = EMPTY;
  nextKey = 1;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === "object" && !Array.isArray(v);

const text = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

/** The result as this client reads it; fields of the wrong shape are left out. */
export function readActionResult(value: unknown): ActionResult {
  if (!isRecord(value)) return {};
  const out: ActionResult = {};
  const error = text(value.error);
  if (error) out.error = error;
  const toast = text(value.toast);
  if (toast) out.toast = toast;
  if (isRecord(value.private)) {
    const answer: PrivateAnswer = {};
    const body = text(value.private.text);
    if (body) answer.text = body;
    if (Array.isArray(value.private.blocks) && value.private.blocks.length)
      answer.blocks = value.private.blocks.filter(isRecord) as PrivateAnswer["blocks"];
    if (answer.text || answer.blocks?.length) out.private = answer;
  }
  if (isRecord(value.open)) out.open = value.open as FormDialogSpec;
  if (isRecord(value.errors)) {
    const errors: Record<string, string> = {};
    for (const [field, message] of Object.entries(value.errors)) {
      if (typeof message === "string" && message) errors[field] = message;
    }
    if (Object.keys(errors).length) out.errors = errors;
  }
  return out;
}

/** The relay named by a realtime answer: {id, name}, or a bare id. */
export function readRelay(value: unknown): RelayRef | null {
  if (typeof value === "string" && value) return { id: value, name: value };
  if (!isRecord(value)) return null;
  const id = text(value.id);
  if (!id) return null;
  return { id, name: text(value.name) ?? id };
}

const sameOrigin = (a: RelayOrigin, b: RelayOrigin) =>
  a.viewerId === b.viewerId && a.messageId === b.messageId && a.relay.id === b.relay.id;

/** Opens a waiting form; an open one goes back to waiting under its message. */
export function openWaitingForm(key: number): void {
  const entry = state.waiting.find((w) => w.key === key);
  if (!entry) return;
  const waiting = state.waiting.filter((w) => w.key !== key);
  if (state.form) {
    const { key: back, viewerId, messageId, roomId, relay, dialog } = state.form;
    waiting.push({ key: back, viewerId, messageId, roomId, relay, dialog });
  }
  set({ ...state, waiting, form: { ...entry, errors: {}, busy: false } });
}

export function dismissWaitingForm(key: number): void {
  set({ ...state, waiting: state.waiting.filter((w) => w.key !== key) });
}

export function dismissAnswer(key: number): void {
  set({ ...state, answers: state.answers.filter((a) => a.key !== key) });
}

/** Closes the open form (sent or cancelled). */
export function closeForm(key: number): void {
  if (state.form?.key === key) set({ ...state, form: null });
}

export function updateForm(key: number, change: Partial<Pick<OpenForm, "errors" | "busy">>): void {
  if (state.form?.key === key) set({ ...state, form: { ...state.form, ...change } });
}

/** Drops the answers and waiting forms of a room the user has left. */
export function dropRoom(roomId: string): void {
  const keep = <T extends RelayOrigin>(list: readonly T[]) =>
    list.filter((e) => e.roomId !== roomId);
  if (
    !state.answers.some((a) => a.roomId === roomId) &&
    !state.waiting.some((w) => w.roomId === roomId)
  )
    return;
  set({ ...state, answers: keep(state.answers), waiting: keep(state.waiting) });
}

/** Shows, queues or opens what a relay answered. */
export function handleActionResult(
  value: unknown,
  origin: RelayOrigin,
  source: ResultSource,
  toast: Toast,
): void {
  const result = readActionResult(value);
  if (result.error) toast(result.error, { tone: "danger" });
  if (result.toast) toast(result.toast);
  if (result.errors && state.form && sameOrigin(state.form, origin))
    updateForm(state.form.key, { errors: result.errors });
  if (result.private) {
    const answer: AnswerEntry = { ...origin, key: nextKey++, answer: result.private };
    set({ ...state, answers: [...state.answers, answer] });
  }
  if (result.open) {
    const entry: WaitingForm = { ...origin, key: nextKey++, dialog: result.open };
    if (source === "click" && !state.form) {
      set({ ...state, form: { ...entry, errors: {}, busy: false } });
    } else {
      set({ ...state, waiting: [...state.waiting, entry] });
      toast(`${origin.relay.name} has a form for you.`, {
        action: "Open",
        onAction: () => openWaitingForm(entry.key),
      });
    }
  }
  if (!result.error && !result.toast && !result.private && !result.open && !result.errors)
    toast(`Sent to ${origin.relay.name}.`);
}
