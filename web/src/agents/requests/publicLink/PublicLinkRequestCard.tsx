// An agent's request to share a file publicly: what it asks for, and for a decider the public
// link dialog prefilled from the request (fetched when first opened), or Decline.
import { useState } from "react";
import { useFilesClient, type LibraryFile } from "../../../files/client";
import { requestAgentId, useCopyLink, useLinksClient, type PublicLink } from "../../../files/links";
import { ShareFileDialog } from "../../../files/lazy";
import { firstName, useWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { Button } from "../../../ui";
import { useAction } from "../../useAction";
import { RequestCard, RequestFallback, useRequestRecord } from "../capability";
import { decisionLine, requestMeta } from "./texts";
import "./publicLink.css";

const str = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

export const FILE_GONE = "That file isn't there any more.";

/** The card of a "public_link_request" message: the body until the request loads. */
export function PublicLinkRequestCard({ message }: { message: MessageRecord }) {
  const client = useLinksClient();
  const [link, setLink] = useRequestRecord(
    str(message.system?.linkId),
    str(message.system?.linkStatus),
    client.link,
    keepDecider,
  );

  if (!link) return <RequestFallback body={message.body} />;
  return <PublicLinkRequestView link={link} onChange={setLink} />;
}

/**
 * A reload brought by the status change of the viewer's own decision needn't say who decided:
 * the card keeps the name it knew for that same status.
 */
function keepDecider(known: PublicLink | null, answer: PublicLink): PublicLink {
  const had = (known as { decidedBy?: unknown } | null)?.decidedBy;
  if (!known || known.status !== answer.status || !had || "decidedBy" in answer) return answer;
  return { ...answer, decidedBy: had } as PublicLink;
}

export interface PublicLinkRequestViewProps {
  link: PublicLink;
  onChange: (link: PublicLink) => void;
  now?: () => Date;
}

export function PublicLinkRequestView({
  link,
  onChange,
  now = () => new Date(),
}: PublicLinkRequestViewProps) {
  const ws = useWorkspace();
  const client = useLinksClient();
  const files = useFilesClient();
  const copy = useCopyLink();
  const { busy, run } = useAction();
  const [file, setFile] = useState<LibraryFile | null>(null);
  const [reviewing, setReviewing] = useState(false);

  const agentMember = ws.member(requestAgentId(link));
  const agent = agentMember && !agentMember.hidden ? agentMember.displayName : "An agent";
  const pending = link.status === "pending";
  const decider = pending && link.canDecide === true;
  const who = (id: string) =>
    id === ws.me?.id ? "you" : ws.member(id) ? firstName(ws.member(id)!.displayName) : null;
  const decision = decisionLine(link, who, now());
  // The viewer's own decision names them even when the answer doesn't say who decided.
  const decided = (answer: PublicLink) =>
    onChange({ decidedBy: ws.me?.id, ...answer } as PublicLink);

  const review = () =>
    run("review", async () => {
      const found = link.fileId ? await files.info(link.fileId) : null;
      if (!found) throw new Error(FILE_GONE);
      setFile(found);
      setReviewing(true);
    });
  const decline = () =>
    run("decline", async () => {
      decided(await client.decline(link.id));
    });

  return (
    <RequestCard icon="link" agent={agent} head="asks to share a file publicly" kind="public_link">
      <div className="pm-linkreq__subject">
        <strong>{link.name ?? ""}</strong>
        <span>{requestMeta(link, file?.size)}</span>
      </div>
      {link.requestReason && <p className="pm-linkreq__reason">“{link.requestReason}”</p>}
      {decider && (
        <div className="pm-capreq__actions">
          <Button size="sm" disabled={busy === "review"} onClick={() => void review()}>
            Review and approve
          </Button>
          <Button
            size="sm"
            variant="secondary"
            disabled={busy === "decline"}
            onClick={() => void decline()}
          >
            Decline
          </Button>
        </div>
      )}
      {pending && !decider && (
        <p className="pm-linkreq__waiting">
          Waiting for the person who shared the file to approve. Nothing is public yet.
        </p>
      )}
      {decision && <p className="pm-linkreq__decision">{decision}</p>}
      {link.status === "active" && link.url && (
        <div className="pm-capreq__actions pm-linkreq__address">
          <code>{link.url}</code>
          <Button size="sm" variant="secondary" icon="copy" onClick={() => void copy(link.url!)}>
            Copy
          </Button>
        </div>
      )}
      {reviewing && file && (
        <ShareFileDialog
          file={file}
          request={link}
          onClose={() => setReviewing(false)}
          onMade={decided}
          now={now}
        />
      )}
    </RequestCard>
  );
}
