import type { ConversationSlots } from "../../conversation/slots";

export const dmSlots: ConversationSlots = {};

/** New message, archived conversations and the private-room prompt, opened through the bus. */
export function DmsHost() {
  return null;
}
