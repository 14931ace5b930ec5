// The automations' message cards, fetched together as one chunk.
import type { MessageRecord } from "../../messages/types";
import { ProposalCard } from "./ProposalCard";
import { RunMarker } from "./RunMarker";
import "./automations.css";

export type AutomationCardEvent = "automation_run" | "automation_proposal";

export function AutomationCard({
  message,
  event,
}: {
  message: MessageRecord;
  event: AutomationCardEvent;
}) {
  return event === "automation_run" ? (
    <RunMarker message={message} />
  ) : (
    <ProposalCard message={message} />
  );
}
