// The tag on an answer an automation posted: it opens the automation at that run.
import type { MessageRecord } from "../../messages/types";
import { sendBus } from "../../shell/bus";
import { Icon } from "../../ui";
import "./posted.css";

const str = (v: unknown) => (typeof v === "string" && v ? v : null);

/** The automation a message was posted by, when it carries one. */
export function postedBy(
  message: MessageRecord,
): { id: string; name: string; runRecordId: string | null } | null {
  const a = message.automation as Record<string, unknown> | null | undefined;
  const id = str(a?.id);
  if (!a || !id) return null;
  return { id, name: str(a.name) ?? "", runRecordId: str(a.runRecordId) };
}

export function PostedByTag({ message }: { message: MessageRecord }) {
  const by = postedBy(message);
  if (!by) return null;
  return (
    <button
      type="button"
      className="pm-auto-posted"
      title={`Posted by the automation ${by.name}. Open its run.`}
      onClick={() =>
        sendBus("pellmora:open-automations", { automationId: by.id, runId: by.runRecordId })
      }
    >
      <Icon name="zap" size={12} />
      {by.name}
    </button>
  );
}
