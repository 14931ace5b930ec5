// Proposals as rows: who proposed what to which page, and "Review" or "Open" for its dialog.
import { useState } from "react";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Avatar, Button, personAvatar } from "../../ui";
import type { Proposal } from "../client";
import { ProposalDialog } from "./ProposalDialog";
import { isNewPage, proposerOf } from "./proposals";
import "./proposals.css";
import { isolated } from "../../lib/bidi";

export interface ProposalListProps {
  proposals: readonly Proposal[];
  /** A proposal was approved: the page it made or changed, to open. */
  onApproved(pageId: string): void;
  now?: Date;
}

export function ProposalList({ proposals, onApproved, now }: ProposalListProps) {
  const [open, setOpen] = useState<Proposal | null>(null);
  if (proposals.length === 0) return null;
  return (
    <>
      <ul className="kb-proposals" aria-label="Proposals">
        {proposals.map((p) => (
          <ProposalRow key={p.id} proposal={p} now={now} onOpen={() => setOpen(p)} />
        ))}
      </ul>
      {open && (
        <ProposalDialog
          proposal={open}
          now={now}
          onClose={() => setOpen(null)}
          onApproved={onApproved}
        />
      )}
    </>
  );
}

function ProposalRow({
  proposal: p,
  onOpen,
  now,
}: {
  proposal: Proposal;
  onOpen(): void;
  now?: Date;
}) {
  const ws = useWorkspace();
  const who = proposerOf(p);
  const person = ws.member(who.id);
  const name = who.id ? ws.displayName(who.id) : "Someone";
  return (
    <li className="kb-proposal-row">
      <Avatar {...personAvatar(person, name)} kind={who.isAgent ? "agent" : "human"} size={28} />
      <div className="kb-proposal-row__text">
        <span>
          {name} {isNewPage(p) ? "proposed a new page," : "proposed an edit to"}{" "}
          <strong>{p.current?.title ?? p.title}</strong>
        </span>
        {p.summary && <span className="kb-proposal-row__summary">{p.summary}</span>}
        <span className="kb-proposal__muted">
          {who.forId ? isolated`For ${ws.displayName(who.forId)} · ` : ""}
          {relativeTime(p.createdAt, now)}
          {p.stale ? " · the page changed since" : ""}
        </span>
      </div>
      <Button size="sm" variant={p.needsYou ? "primary" : "secondary"} onClick={onOpen}>
        {p.needsYou ? "Review" : "Open"}
      </Button>
    </li>
  );
}
