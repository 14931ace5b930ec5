// Run cards, the "Done" receipt and what they plug into message rows.
import type { ReactNode } from "react";
import type { MessageSlots } from "../../messages/slots";
import type { Run } from "../../lib/live";

export interface RunCardProps {
  run: Run;
  /** Unfolded at first (callers that ask for it: to-dos, automations). */
  unfolded?: boolean;
}

/** The card of a run from the live store. */
export function RunCard(_props: RunCardProps): ReactNode {
  return null;
}

/** The slots of message rows this area fills: run cards, the receipt, "Continue in {runtime}". */
export function useRunSlots(): Pick<MessageSlots, "runCards" | "footer" | "menu" | "working"> {
  return {};
}

export * from "./phrases";
export { sessionTarget } from "./session";
