// What the hover actions and the menu send, with their toasts. Every failure is a danger toast
// with the server's message; nothing else changes then.
import { useEffect, useMemo } from "react";
import { useInboxSaved } from "../../activity/provider";
import { createActivityApi } from "../../lib/api/activity";
import { errorText } from "../../lib/api/errors";
import { featureError } from "../../lib/api/features";
import { useLiveWorkspace } from "../../lib/live";
import { openKnowledge } from "../../knowledge/opener";
import { sendBus } from "../../shell/bus";
import { useCopyText, useToast } from "../../ui";
import type { MessageRecord } from "../types";
import { markSaved } from "./saved";

export function savedScope(api: { server: string; workspaceId: string | null }): string {
  return `${api.server}|${api.workspaceId ?? ""}`;
}

export function useMessageOps(message: MessageRecord) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const copy = useCopyText();
  // With Activity, the server's saved ids decide what the toggles show, and saving goes
  // through it so its counts follow.
  const inbox = useInboxSaved();
  const savedHere = inbox?.savedIds.has(message.id);
  useEffect(() => {
    if (savedHere !== undefined) markSaved(savedScope(live.api), message.id, savedHere);
  }, [savedHere, live, message.id]);

  return useMemo(() => {
    const api = live.api;
    const activity = createActivityApi(api);
    const scope = savedScope(api);
    const id = message.id;
    const fail = (error: unknown) => toast(errorText(error), { tone: "danger" });
    const failActivity = (error: unknown) =>
      toast(featureError(error, live.store.currentWorkspace, "inbox"), { tone: "danger" });

    const openConversation = (conversationId: string) =>
      sendBus("pellmora:open-conversation", { id: conversationId });

    const openNotes = async () => {
      for (const c of live.store.getState().conversations.values()) {
        if (c.purpose === "notes") return openConversation(c.id);
      }
      try {
        const notes = await api.openNotes();
        live.upsertConversation(notes);
        openConversation(notes.id);
      } catch (error) {
        fail(error);
      }
    };

    const save = async () => {
      markSaved(scope, id, true);
      try {
        await (inbox ? inbox.save(id) : activity.save(id));
        toast("Saved for later. Find it in Activity › Saved.");
      } catch (error) {
        markSaved(scope, id, false);
        failActivity(error);
      }
    };

    const unsave = async () => {
      markSaved(scope, id, false);
      try {
        await (inbox ? inbox.unsave(id) : activity.unsave(id));
        toast("Removed from Saved", { action: "Undo", onAction: () => void save() });
      } catch (error) {
        markSaved(scope, id, true);
        failActivity(error);
      }
    };

    return {
      scope,

      react: async (emoji: string) => {
        try {
          await api.react(id, { emoji });
        } catch (error) {
          fail(error);
        }
      },

      setSaved: (on: boolean) => (on ? save() : unsave()),

      setPinned: async (on: boolean) => {
        try {
          await (on ? api.pin(id) : api.unpin(id));
          toast(on ? "Pinned" : "Unpinned");
        } catch (error) {
          fail(error);
        }
      },

      sendToYourself: async () => {
        try {
          await api.saveToNotes(id, {});
          toast("Sent to yourself", { action: "Open", onAction: () => void openNotes() });
        } catch (error) {
          fail(error);
        }
      },

      saveToKnowledge: async (room: string) => {
        try {
          const { proposalId } = await api.saveToKnowledge(id);
          toast(`Proposed in Knowledge. Only #${room}'s members can see it.`, {
            action: "Review",
            onAction: () => openKnowledge({ proposalId }),
          });
        } catch (error) {
          fail(error);
        }
      },

      copyText: async () => {
        let copied: boolean;
        try {
          copied = await copy(message.body);
        } catch {
          copied = false;
        }
        if (copied) toast("Text copied");
        else toast("Couldn't copy the text.", { tone: "danger" });
      },

      markUnread: async () => {
        try {
          await activity.unread(id);
          toast("Marked unread");
        } catch (error) {
          failActivity(error);
          return;
        }
        // The sidebar's counts follow the server's.
        try {
          for (const c of await api.conversations()) live.upsertConversation(c);
        } catch {
          // The next event or reload brings them.
        }
      },

      followState: (rootId: string) => activity.followState(rootId),

      setFollowing: async (rootId: string, following: boolean) => {
        try {
          await activity.follow(rootId, { following });
          toast(
            following
              ? "Following. Replies show in Activity › Threads."
              : "Unfollowed. Its replies stay out of Activity.",
          );
        } catch (error) {
          failActivity(error);
        }
      },

      /** Answers whether the message is gone. */
      remove: async () => {
        try {
          await api.deleteMessage(id);
          return true;
        } catch (error) {
          fail(error);
          return false;
        }
      },

      toast,
    };
  }, [live, toast, copy, inbox, message.id, message.body]);
}

export type MessageOps = ReturnType<typeof useMessageOps>;
