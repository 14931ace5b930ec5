import type { ConversationSlots } from "../conversation/slots";

export const roomSlots: ConversationSlots = {};
