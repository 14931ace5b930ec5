// The "cross_post" system message: the requester's card while the agent waits to post, else a
// line saying what became of it.
import { useState } from "react";
import { firstName, useLiveWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { sendBus } from "../../../shell/bus";
import { JUMP_EVENT } from "../../../desktop";
import { Button, Icon } from "../../../ui";
import { useAction } from "../../useAction";
import { useNameOf } from "../owner";
import { useCrossPostsClient } from "./client";
import {
  confirmAudience,
  confirmHead,
  crossPostIcon,
  crossPostLine,
  crossPostOf,
  type CrossPost,
} from "./phrases";
import "./crossPost.css";

export function CrossPostLine({ message }: { message: MessageRecord }) {
  const live = useLiveWorkspace();
  const nameOf = useNameOf();
  const client = useCrossPostsClient();
  const { busy, run } = useAction();
  const [answer, setAnswer] = useState<CrossPost | null>(null);
  const fromMessage = crossPostOf(message.system?.crossPost);
  // The answer stands until the message itself moves on.
  const post =
    answer && answer.id === fromMessage.id && fromMessage.status === "pending_confirm"
      ? answer
      : fromMessage;
  const agent = nameOf(post.agentId) ?? "An agent";
  const mine = !!post.requesterId && post.requesterId === live.viewer.memberId;

  if (post.status === "pending_confirm" && mine) {
    const confirm = (send: boolean) =>
      void run(
        send ? "post" : "cancel",
        () => client.confirm(post.id, send),
        (next) => {
          const updated = crossPostOf(next);
          setAnswer(updated);
          return send ? `Posted in ${updated.targetLabel || post.targetLabel}` : "Not posted";
        },
      );
    const head = confirmHead(post, agent);
    return (
      <div className="pm-crosspost" role="group" aria-label={head}>
        <div className="pm-crosspost__head">
          <Icon name={crossPostIcon(post.kind)} size={16} />
          <span>{head}</span>
        </div>
        {post.preview && <blockquote className="pm-crosspost__preview">{post.preview}</blockquote>}
        {confirmAudience(post, agent) && (
          <p className="pm-crosspost__audience">{confirmAudience(post, agent)}</p>
        )}
        <div className="pm-crosspost__actions">
          <Button variant="secondary" size="sm" disabled={!!busy} onClick={() => confirm(false)}>
            Cancel
          </Button>
          <Button variant="agent" size="sm" disabled={!!busy} onClick={() => confirm(true)}>
            Post
          </Button>
        </div>
      </div>
    );
  }

  const posted = post.status === "posted";
  const stopped = ["cancelled", "expired", "failed"].includes(post.status);
  return (
    <p className="pm-crosspost-line" data-status={post.status}>
      <Icon name={posted ? "check" : stopped ? "circle-slash" : "clock"} size={14} />
      <span>{crossPostLine(post, firstName(nameOf(post.requesterId)))}</span>
      {posted && post.postedMessageId && post.targetRoomId && (
        <Button
          variant="link"
          size="sm"
          onClick={() =>
            sendBus(JUMP_EVENT, {
              roomId: post.targetRoomId,
              messageId: post.postedMessageId,
              parentId: post.postedParentId,
            })
          }
        >
          View
        </Button>
      )}
    </p>
  );
}
