// The away digest a stand-in posts when its person is back.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function DigestCard(_props: { message: MessageRecord }): ReactNode {
  return null;
}
