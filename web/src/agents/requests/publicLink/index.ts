// An agent's request to share a file publicly.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function PublicLinkRequestCard(_props: { message: MessageRecord }): ReactNode {
  return null;
}
