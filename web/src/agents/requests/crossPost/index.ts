// Cross-posts: an agent asks to post something in another conversation.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function CrossPostLine(_props: { message: MessageRecord }): ReactNode {
  return null;
}
