// The "owner_ask" system message: the requester's confirm card for a question the agent wants
// to send, or a line saying who it waits for and how it settled.
import { firstName, useLiveWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { Button, Icon } from "../../../ui";
import { useOwnerAsksClient } from "../../clients/ownerAsks";
import { useAction } from "../../useAction";
import { useNameOf } from "./names";
import { useOwnerAsks, useOwnerAskStore } from "./OwnerAsksProvider";
import { ownerAskEvent, SETTLED_STATUSES, waitingLine } from "./phrases";
import "./owner.css";

export function OwnerAskLine({ message }: { message: MessageRecord }) {
  const live = useLiveWorkspace();
  const nameOf = useNameOf();
  const asks = useOwnerAsks();
  const store = useOwnerAskStore();
  const client = useOwnerAsksClient();
  const { busy, run } = useAction();
  const fromEvent = ownerAskEvent(message.system);
  // The store's copy is the latest answer the viewer's own actions brought.
  const stored = asks.find((a) => a.id === fromEvent.id);
  const event = {
    ...fromEvent,
    status: stored?.status ?? fromEvent.status,
    outcome: stored?.outcome ?? fromEvent.outcome,
  };
  const isRequester = !!event.requesterId && event.requesterId === live.viewer.memberId;
  const agent = nameOf(event.agentId) ?? "An agent";
  const target = firstName(nameOf(event.targetId));

  const act = (name: string, send: () => ReturnType<typeof client.cancel>, done: string) =>
    void run(name, send, (answer) => {
      store?.replace(answer);
      return done;
    });

  if (event.status === "pending_confirm" && isRequester) {
    return (
      <div
        className="pm-ownerask-confirm"
        role="group"
        aria-label={`${agent} wants to ask ${target}`}
      >
        <div className="pm-ownerask-confirm__head">
          <Icon name="message-square" size={16} />
          {agent} wants to ask {target}
        </div>
        <p className="pm-ownerask-confirm__question">{stored?.question?.trim() || event.summary}</p>
        <div className="pm-ownerask__actions">
          <Button
            variant="secondary"
            size="sm"
            disabled={!!busy}
            onClick={() => act("skip", () => client.confirm(event.id, false), "Not sent")}
          >
            Don&apos;t send
          </Button>
          <Button
            variant="agent"
            size="sm"
            disabled={!!busy}
            onClick={() => act("send", () => client.confirm(event.id, true), `Sent to ${target}`)}
          >
            Send to {target}
          </Button>
        </div>
      </div>
    );
  }

  if (SETTLED_STATUSES.has(event.status)) {
    const stopped = event.status === "declined" || event.status === "cancelled";
    return (
      <p className="pm-ownerask-line" data-status={event.status}>
        <Icon name={stopped ? "circle-slash" : "check"} size={14} />
        <span>{event.outcome || "Settled"}</span>
      </p>
    );
  }

  return (
    <p className="pm-ownerask-line" data-status={event.status || "open"}>
      <Icon name="clock" size={14} />
      <span>{waitingLine(event, target)}</span>
      {isRequester && (
        <Button
          variant="link"
          size="sm"
          disabled={!!busy}
          onClick={() => act("cancel", () => client.cancel(event.id), "Cancelled")}
        >
          Cancel
        </Button>
      )}
    </p>
  );
}
