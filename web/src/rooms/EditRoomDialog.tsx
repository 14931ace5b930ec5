import type { ConversationDialogProps } from "../conversation/slots";

export function EditRoomDialog(_props: ConversationDialogProps) {
  return null;
}
