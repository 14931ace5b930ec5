// The lines that say a conversation's guideline changed; their "View" opens the one guideline
// dialog (`host.tsx`).
import { useWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { Button } from "../../../ui";
import { openGuidelineDialog } from "./host";
import { systemLine } from "./texts";
import "./guideline.css";

export { GuidelineDialogHost, openGuidelineDialog } from "./host";

/** The lines of "guideline_updated" and "responder_changed". */
export function GuidelineLine({ message }: { message: MessageRecord }) {
  const ws = useWorkspace();
  const line = systemLine(message.system ?? {}, ws.me?.id, ws.member);
  const conversation = ws.state.conversations.get(message.roomId);
  return (
    <p className="pm-guideline-line">
      <span>{line.text}</span>
      {line.view && conversation && (
        <Button size="sm" variant="link" onClick={() => openGuidelineDialog(conversation)}>
          View
        </Button>
      )}
    </p>
  );
}
