// The room calls several controls share, with their toasts. Conversations the server answers
// with go into the store at once; leaving changes nothing here (the server's events do).
import { useCallback, useMemo } from "react";
import { errorText } from "../lib/api/errors";
import { useWorkspace, type Conversation, type NotifyLevel } from "../lib/live";
import { useToast } from "../ui";
import { notifyToast } from "./header/menu";

export function isConversation(value: unknown): value is Conversation {
  return !!value && typeof value === "object" && typeof (value as { id?: unknown }).id === "string";
}

export interface RoomCalls {
  /** Keeps the answer when it is a conversation. */
  keep(answer: unknown): void;
  restore(room: Conversation): Promise<boolean>;
  leave(room: Conversation): Promise<boolean>;
  setNotify(room: Conversation, notify: NotifyLevel): Promise<boolean>;
}

export function useRoomCalls(): RoomCalls {
  const ws = useWorkspace();
  const toast = useToast();
  const { api, upsertConversation } = ws;
  const keep = useCallback(
    (answer: unknown) => {
      if (isConversation(answer)) upsertConversation(answer);
    },
    [upsertConversation],
  );
  const attempt = useCallback(
    async (run: () => Promise<unknown>, done: string): Promise<boolean> => {
      try {
        keep(await run());
        toast(done);
        return true;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return false;
      }
    },
    [keep, toast],
  );
  return useMemo(
    () => ({
      keep,
      restore: (room) => attempt(() => api.restoreRoom(room.id), `Restored #${room.name ?? ""}`),
      leave: (room) =>
        attempt(
          async () => {
            await api.leaveRoom(room.id);
            return null;
          },
          `You left #${room.name ?? ""}`,
        ),
      setNotify: (room, notify) =>
        attempt(() => api.setNotify(room.id, { notify }), notifyToast(notify, room.name ?? "")),
    }),
    [api, attempt, keep],
  );
}
