// Where a to-do's links lead: its message, its report thread, a conversation.
import { JUMP_EVENT } from "../../../desktop";
import { sendBus } from "../../../shell/bus";

export function openConversation(id: string): void {
  sendBus("pellmora:open-conversation", { id });
}

export function jumpToMessage(roomId: string, messageId: string, parentId?: string | null): void {
  openConversation(roomId);
  sendBus(JUMP_EVENT, { roomId, messageId, parentId: parentId ?? messageId });
}
