// The conversation view's slots as the areas of this client fill them: rooms, direct
// messages and search each give a part; header actions and dialogs are merged by name.
import type { ConversationSlots } from "../conversation/slots";

export function mergeSlots(...parts: ConversationSlots[]): ConversationSlots {
  const merged: ConversationSlots = {};
  for (const part of parts) {
    const { headerActions, dialogs, tabs, ...rest } = part;
    Object.assign(merged, rest);
    if (headerActions) merged.headerActions = { ...merged.headerActions, ...headerActions };
    if (dialogs) merged.dialogs = { ...merged.dialogs, ...dialogs };
    if (tabs) merged.tabs = { ...merged.tabs, ...tabs };
  }
  return merged;
}
