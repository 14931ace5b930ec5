// What search and sharing give the conversation view: the header's search button (the same as
// Ctrl+F) and the dialog that shares a thread publicly.
import type { ConversationSlots } from "../conversation/slots";
import { ShareThreadDialog } from "../files/lazy";
import { sendBus } from "../shell/bus";
import { shortcutLabel } from "../shell/shortcuts";
import { IconButton } from "../ui";

export const searchSlots: ConversationSlots = {
  headerActions: {
    search: ({ conversation }) => (
      <IconButton
        key="search"
        icon="search"
        label={`${conversation.kind === "room" ? "Search in this room" : "Search in this conversation"} (${shortcutLabel("F")})`}
        onClick={() => sendBus("pellmora:open-search", { query: "", roomId: conversation.id })}
      />
    ),
  },
  shareThread: ({ conversation, rootId, onClose }) => (
    <ShareThreadDialog rootId={rootId} roomId={conversation.id} onClose={onClose} />
  ),
};
