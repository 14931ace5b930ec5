// Capability requests: install, permission, access, denials and connection.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function CapabilityRequestCard(_props: { message: MessageRecord }): ReactNode {
  return null;
}
