// The "knowledge_held" system message: the card for its requester while the item is held,
// otherwise a line.
import { useLive, useLiveWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { Icon } from "../../../ui";
import { useNameOf } from "../owner";
import { HeldCard } from "./HeldCard";
import { heldEvent, heldLine } from "./phrases";
import "./held.css";

export function HeldLine({ message }: { message: MessageRecord }) {
  const live = useLiveWorkspace();
  const nameOf = useNameOf();
  const event = heldEvent(message.system);
  const held = useLive((s) => s.held.find((h) => h.id === event.id));
  const text = heldLine(
    event,
    { agent: nameOf(event.agentId), requester: nameOf(event.requesterId) },
    { id: live.viewer.memberId, holds: !!held },
  );
  if (text === null && held) return <HeldCard item={held} />;
  const icon =
    event.status === "shared" ? "check" : event.status === "discarded" ? "circle-slash" : "clock";
  return (
    <p className="pm-held-line" data-status={event.status}>
      <Icon name={icon} size={14} />
      <span>{text}</span>
    </p>
  );
}
