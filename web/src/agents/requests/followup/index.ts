// Check-backs an agent scheduled.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function FollowupLine(_props: { message: MessageRecord }): ReactNode {
  return null;
}
