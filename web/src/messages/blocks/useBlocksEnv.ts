// Builds the blocks environment of one rendered message: its local control values, the busy
// mark, private answers and the open dialog, and the calls that change them.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import type { Json } from "../../lib/api/types";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { openLink as systemOpenLink } from "../../desktop";
import { onBus, sendBus } from "../../shell/bus";
import { useCopyText, useToast } from "../../ui";
import type {
  ActionResult,
  BlockElement,
  FormDialogSpec,
  MessageRecord,
  PrivateAnswer,
} from "../types";
import type { BlocksEnv } from "./env";
import {
  collectValues,
  currentState,
  newClickId,
  type ControlValue,
  type ControlValues,
  type Viewer,
} from "./logic";

export const COPIED = "Copied";
export const COPY_FAILED = "Couldn't copy";
const OPEN_TODOS = "pellmora:open-todos";

/** The environment pieces that don't depend on a message: look-ups, links, copying. */
export function useSharedEnv() {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const conversations = useLive((s) => s.conversations);
  const toastShow = useToast();
  const copyText = useCopyText();
  const viewerId = live.viewer.memberId;
  const viewer: Viewer = useMemo(
    () => ({ memberId: viewerId, isOwner: members.get(viewerId)?.role === "owner" }),
    [members, viewerId],
  );
  return useMemo(() => {
    const toast = (text: string, danger?: boolean) =>
      toastShow(text, danger ? { tone: "danger" } : undefined);
    return {
      api: live.api,
      viewer,
      member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
      conversation: (id: string | null | undefined) => (id ? conversations.get(id) : undefined),
      rooms: () =>
        [...conversations.values()]
          .filter((c) => c.kind === "room" && !!c.name)
          .map((c) => ({ id: c.id, name: c.name! })),
      openLink: (address: string) => systemOpenLink(address),
      toast,
      copy: async (text: string, done = COPIED) => {
        let ok: boolean;
        try {
          ok = await copyText(text);
        } catch {
          ok = false;
        }
        if (ok) toast(done);
        else toast(COPY_FAILED, true);
      },
      openTask: (id: string | null | undefined) => sendBus(OPEN_TODOS, id ? { id } : undefined),
      approveRun: async (runId: string) => {
        try {
          await live.api.approveRun(runId);
          toast("Approved");
        } catch (error) {
          toast(errorText(error), true);
        }
      },
    };
  }, [live.api, viewer, members, conversations, toastShow, copyText]);
}

/** A result as the server sent it, with only the fields of the right shapes kept. */
function asResult(value: unknown): ActionResult {
  if (!value || typeof value !== "object") return {};
  const r = value as Record<string, unknown>;
  const out: ActionResult = {};
  if (typeof r.error === "string" && r.error) out.error = r.error;
  if (typeof r.toast === "string" && r.toast) out.toast = r.toast;
  if (r.private && typeof r.private === "object") out.private = r.private as PrivateAnswer;
  if (r.open && typeof r.open === "object") out.open = r.open as FormDialogSpec;
  if (r.errors && typeof r.errors === "object") out.errors = r.errors as Record<string, string>;
  return out;
}

export interface MessageBlocksState {
  env: BlocksEnv;
  values: ControlValues;
  setValue(id: string, value: ControlValue): void;
  privates: PrivateAnswer[];
  dismissPrivate(index: number): void;
  dialog: FormDialogSpec | null;
  dialogErrors: Record<string, string>;
  closeDialog(): void;
  submitDialog(values: Record<string, unknown>): void;
}

export function useMessageBlocks(message: MessageRecord): MessageBlocksState {
  const shared = useSharedEnv();
  const { api, toast } = shared;
  const [values, setValues] = useState<ControlValues>({});
  const [busy, setBusy] = useState<string | null>(null);
  const [privates, setPrivates] = useState<PrivateAnswer[]>([]);
  const [dialog, setDialog] = useState<FormDialogSpec | null>(null);
  const [dialogErrors, setDialogErrors] = useState<Record<string, string>>({});

  // Calls read the latest values and blocks, not those of the render that made them.
  const latest = useRef({ values, message });
  useEffect(() => {
    latest.current = { values, message };
  }, [values, message]);

  const apply = useCallback(
    (result: ActionResult) => {
      if (result.error) toast(result.error, true);
      if (result.toast) toast(result.toast);
      const answer = result.private;
      if (answer) setPrivates((list) => [...list, answer]);
      if (result.open) {
        setDialog(result.open);
        setDialogErrors({});
      }
      if (result.errors) setDialogErrors(result.errors);
    },
    [toast],
  );

  useEffect(
    () =>
      onBus<{ messageId?: unknown; result?: unknown }>("pellmora:block-answer", (detail) => {
        if (detail && detail.messageId === message.id) apply(asResult(detail.result));
      }),
    [message.id, apply],
  );

  /** Runs a call under a busy mark; null when it failed (already told as a toast). */
  const run = useCallback(
    async (key: string, call: () => Promise<unknown>): Promise<ActionResult | null> => {
      setBusy(key);
      try {
        const result = asResult(await call());
        apply(result);
        return result;
      } catch (error) {
        toast(errorText(error), true);
        return null;
      } finally {
        setBusy((current) => (current === key ? null : current));
      }
    },
    [apply, toast],
  );

  const setValue = useCallback((id: string, value: ControlValue) => {
    setValues((current) => ({ ...current, [id]: value }));
    latest.current = { ...latest.current, values: { ...latest.current.values, [id]: value } };
  }, []);

  /** A sent form's values are cleared once the server took them. */
  const settleForm = useCallback(
    (result: ActionResult | null, fields: readonly BlockElement[]): boolean => {
      const ok = !!result && !result.error && !result.errors;
      if (ok) {
        setValues((current) => {
          const next = { ...current };
          for (const field of fields) if (field.action_id) delete next[field.action_id];
          return next;
        });
      }
      return ok;
    },
    [],
  );

  const id = message.id;
  const env: BlocksEnv = useMemo(
    () => ({
      ...shared,
      readOnly: false,
      message,
      stateOf: (blockId) => message.blockState?.[blockId] ?? undefined,
      busy,
      act: async (blockId, element, value) => {
        const actionId = element.action_id ?? "";
        const { values: now, message: m } = latest.current;
        const body: Record<string, unknown> = {
          blockId,
          actionId,
          state: currentState(m.blocks ?? [], now),
          clickId: newClickId(),
        };
        if (value) Object.assign(body, value);
        else if (element.value !== undefined && element.value !== null) {
          body.value = element.value;
        }
        const result = await run(`${blockId}/${actionId}`, () => api.blockAction(id, body as Json));
        return !!result && !result.error;
      },
      change: async (blockId, body, busyKey) => {
        const result = await run(busyKey ?? `${blockId}/${String(body.op ?? "")}`, () =>
          api.blockChange(id, blockId, body as Json),
        );
        return !!result && !result.error && !result.errors;
      },
      submitForm: async (blockId, fields) => {
        const sent = collectValues(fields, latest.current.values);
        const result = await run(`submit/${blockId}`, () =>
          api.blockSubmit(id, { blockId, values: sent } as Json),
        );
        return settleForm(result, fields);
      },
      submitSurvey: async (blockId, fields) => {
        const sent = collectValues(fields, latest.current.values);
        const result = await run(`${blockId}/answer`, () =>
          api.blockChange(id, blockId, { op: "answer", values: sent } as Json),
        );
        return settleForm(result, fields);
      },
      openApp: (element) => {
        const target = (element.open_app ?? {}) as { app?: unknown; record?: unknown };
        const record = target.record as { entity?: unknown; id?: unknown } | undefined;
        if (target.app === "tasks" && record && typeof record.id === "string") {
          shared.openTask(record.id);
          return;
        }
        sendBus("pellmora:open-app", {
          appId: typeof target.app === "string" ? target.app : null,
          panel: true,
          context: {
            messageId: message.id,
            roomId: message.roomId,
            threadId: message.parentId,
            record: target.record ?? null,
          },
        });
      },
    }),
    [shared, message, busy, run, api, id, settleForm],
  );

  const submitDialog = useCallback(
    (sent: Record<string, unknown>) => {
      const spec = dialog;
      if (!spec) return;
      const callbackId = spec.callback_id ?? "";
      void run(`submit/${callbackId}`, () =>
        api.blockSubmit(id, { callbackId, values: sent } as Json),
      ).then((result) => {
        // Field errors or a failure keep it open; a new `open` has replaced it already.
        if (!result || result.error || result.errors || result.open) return;
        setDialog((current) => (current === spec ? null : current));
        setDialogErrors({});
      });
    },
    [dialog, run, api, id],
  );

  return {
    env,
    values,
    setValue,
    privates,
    dismissPrivate: (index) => setPrivates((list) => list.filter((_, i) => i !== index)),
    dialog,
    dialogErrors,
    closeDialog: () => {
      setDialog(null);
      setDialogErrors({});
    },
    submitDialog,
  };
}

/** The environment of read-only blocks: nothing they show can change anything. */
export function useReadOnlyEnv(): BlocksEnv {
  const shared = useSharedEnv();
  return useMemo(
    () => ({
      ...shared,
      readOnly: true,
      message: null,
      stateOf: () => undefined,
      busy: null,
      act: async () => false,
      change: async () => false,
      submitForm: async () => false,
      submitSurvey: async () => false,
      openLink: () => {},
      copy: async () => {},
      openApp: () => {},
      openTask: () => {},
      approveRun: async () => {},
    }),
    [shared],
  );
}

/** The environment of a dialog's fields: they only store values until the dialog is sent. */
export function useDialogEnv(): BlocksEnv {
  const readOnly = useReadOnlyEnv();
  const shared = useSharedEnv();
  return useMemo(
    () => ({ ...readOnly, readOnly: false, openLink: shared.openLink, copy: shared.copy }),
    [readOnly, shared],
  );
}
