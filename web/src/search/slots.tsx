import type { ConversationSlots } from "../conversation/slots";

export const searchSlots: ConversationSlots = {};
