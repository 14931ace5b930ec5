// What files give the conversation view: the header button that opens Files scoped to it.
import type { ConversationSlots, HeaderActionProps } from "../conversation/slots";
import { useWorkspace } from "../lib/live";
import { sendBus } from "../shell/bus";
import { IconButton } from "../ui";

function FilesButton({ conversation }: HeaderActionProps) {
  const ws = useWorkspace();
  if (!ws.capabilities.files) return null;
  return (
    <IconButton
      icon="folder"
      label="Files in this conversation"
      onClick={() => sendBus("pellmora:open-files", { roomId: conversation.id })}
    />
  );
}

export const filesSlots: ConversationSlots = {
  headerActions: { files: (props) => <FilesButton {...props} /> },
};
