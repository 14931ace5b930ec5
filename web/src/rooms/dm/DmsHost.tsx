import { useEffect, useRef, useState } from "react";
import { useToast } from "../../ui";
import { useWorkspace, type Conversation, type Member } from "../../lib/live";
import { onBus } from "../../shell/bus";
import { PrivateRoomPrompt } from "../check/PrivateRoomPrompt";
import { runPrivateRoomCheck, setPrivateRoomCheck, type OutsiderChoice } from "../check/run";
import { ArchivedConversationsDialog, NewMessageDialog } from "../lazy";

/** New message, archived conversations and the private-room prompt, opened through the bus. */
export function DmsHost() {
  const ws = useWorkspace();
  const toast = useToast();
  const [dialog, setDialog] = useState<"new" | "archived" | null>(null);
  const [asking, setAsking] = useState<{ people: Member[]; room: string } | null>(null);
  const pending = useRef<((choice: OutsiderChoice) => void) | null>(null);
  const latest = useRef({ ws, toast });
  useEffect(() => {
    latest.current = { ws, toast };
  });

  useEffect(() => {
    const stops = [
      onBus("pellmora:new-message", () => setDialog("new")),
      onBus("pellmora:archived-conversations", () => setDialog("archived")),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  useEffect(() => {
    const remove = setPrivateRoomCheck((input) => {
      const { ws } = latest.current;
      return runPrivateRoomCheck(input, {
        members: ws.state.members.values(),
        meId: ws.me?.id,
        canUseAgent: ws.canUseAgent,
        ask: (people, c) =>
          new Promise<OutsiderChoice>((resolve) => {
            // A second send while one is asked about leaves the first unsent.
            pending.current?.("cancel");
            pending.current = resolve;
            setAsking({ people, room: c.name ?? "" });
          }),
        addMembers: async (roomId, memberIds) => {
          const answer = await ws.api.addRoomMembers<Conversation>(roomId, { memberIds });
          if (answer && typeof answer.id === "string") ws.upsertConversation(answer);
        },
        toast: (message, options) => latest.current.toast(message, options),
      });
    });
    return () => {
      remove();
      pending.current?.("cancel");
      pending.current = null;
    };
  }, []);

  const choose = (choice: OutsiderChoice) => {
    const resolve = pending.current;
    pending.current = null;
    setAsking(null);
    resolve?.(choice);
  };

  return (
    <>
      {dialog === "new" && <NewMessageDialog onClose={() => setDialog(null)} />}
      {dialog === "archived" && <ArchivedConversationsDialog onClose={() => setDialog(null)} />}
      {asking && <PrivateRoomPrompt people={asking.people} room={asking.room} onChoose={choose} />}
    </>
  );
}
