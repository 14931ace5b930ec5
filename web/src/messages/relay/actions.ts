// Running a relay's entry of the "More actions" menu: the click goes to the relay with a fresh
// click id, and whatever it answers goes through the queue's result handler.
import type { Api, MessageAction } from "../../lib/api/client";
import { errorText } from "../../lib/api/errors";
import type { MessageRecord } from "../types";
import { handleActionResult, type Toast } from "./queue";

export function newClickId(): string {
  return crypto.randomUUID();
}

export async function runRelayAction(
  api: Pick<Api, "messageActions">,
  message: Pick<MessageRecord, "id" | "roomId">,
  action: MessageAction,
  viewerId: string,
  toast: Toast,
): Promise<void> {
  const origin = {
    viewerId,
    messageId: message.id,
    roomId: message.roomId,
    relay: { id: action.relayId, name: action.relayName },
  };
  let result: unknown;
  try {
    result = await api.messageActions.run(message.id, action.relayId, {
      actionId: action.id,
      clickId: newClickId(),
    });
  } catch (error) {
    toast(errorText(error), { tone: "danger" });
    return;
  }
  handleActionResult(result, origin, "click", toast);
}
