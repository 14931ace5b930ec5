// What the main composer of a conversation does on send, files, schedule and Arrow Up's edit.
import { useCallback, useEffect, useRef } from "react";
import type { ExistingFilesOption } from "../composer";
import { useWorkspace, type Conversation } from "../lib/live";
import { isEditable, lastEditable, requestEdit, type MessageRecord } from "../messages";

export interface ComposerActionsInput {
  conversation: Conversation;
  /** The conversation's messages, for Arrow Up's edit. */
  messages: readonly MessageRecord[] | undefined;
  /** Asked before a message or files go; false keeps them in the composer. */
  check?: (text: string) => Promise<boolean>;
}

export interface ComposerActions {
  onSend(text: string): Promise<boolean>;
  onSendFiles(
    files: File[],
    text: string,
    onProgress: (fraction: number) => void,
    existing: ExistingFilesOption | null,
  ): Promise<boolean>;
  onSchedule(text: string, at: Date): Promise<boolean>;
  onEditLast(): boolean;
}

/** The callbacks read their input at call time, so they stay the same between keystrokes. */
export function useComposerActions(input: ComposerActionsInput): ComposerActions {
  const ws = useWorkspace();
  const latest = useRef({ ...input, ws });
  useEffect(() => {
    latest.current = { ...input, ws };
  });

  const passes = useCallback(async (text: string) => {
    const { check } = latest.current;
    return !check || (await check(text));
  }, []);
  const onSend = useCallback(
    async (text: string) => {
      if (!(await passes(text))) return false;
      const { ws, conversation } = latest.current;
      await ws.send(conversation.id, text, null);
      return true;
    },
    [passes],
  );
  const onSendFiles = useCallback(
    async (
      files: File[],
      text: string,
      onProgress: (fraction: number) => void,
      existing: ExistingFilesOption | null,
    ) => {
      if (!(await passes(text))) return false;
      const { ws, conversation } = latest.current;
      await ws.sendFiles(
        conversation.id,
        files,
        text,
        null,
        onProgress,
        existing ? { ...existing } : undefined,
      );
      return true;
    },
    [passes],
  );
  const onSchedule = useCallback(async (text: string, at: Date) => {
    const { ws, conversation } = latest.current;
    await ws.api.scheduleMessage({
      roomId: conversation.id,
      body: text,
      sendAt: at.toISOString(),
    });
    return true;
  }, []);
  const onEditLast = useCallback(() => {
    const { ws, conversation, messages } = latest.current;
    const meId = ws.me?.id;
    const last = lastEditable(messages ?? [], meId);
    const features = ws.state.workspace?.capabilities?.features ?? ws.capabilities.features;
    if (!last || !isEditable(last, { features, myId: meId, conversation })) return false;
    requestEdit(last.id);
    return true;
  }, []);

  return { onSend, onSendFiles, onSchedule, onEditLast };
}
