// The one component a list renders for any message: system events get their own row.
import { SystemRow } from "../system";
import { MessageRow, type MessageRowProps } from "./MessageRow";

export function MessageItem(props: MessageRowProps) {
  if (props.message.kind === "system") {
    return (
      <SystemRow
        message={props.message}
        conversation={props.conversation}
        flash={props.flash}
        unread={props.unread}
        arrived={props.arrived}
      />
    );
  }
  return <MessageRow {...props} />;
}
