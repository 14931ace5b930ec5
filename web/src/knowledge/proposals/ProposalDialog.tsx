// Deciding a proposal: who proposed it and why, what it would change (warned when the page moved
// on since), and approve, approve with edits, or turn it down with a note.
import { Suspense, useMemo, useState } from "react";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Banner, Button, Field, Modal, Spinner, TextArea, TextInput, useToast } from "../../ui";
import { knowledgeClient, type Proposal } from "../client";
import { DiffView } from "../DiffView";
import { LazyPageEditor } from "../editor/lazy";
import { useSending } from "../sending";
import { overviewStoreFor } from "../store";
import {
  NOTE_MAX,
  ONLY_EDITORS,
  TITLE_MAX,
  TURNED_DOWN,
  approval,
  approvedToast,
  dialogTitle,
  proposerOf,
  renameLine,
  staleWarning,
  type Edited,
} from "./proposals";
import "./proposals.css";
import { isolated } from "../../lib/bidi";

export const DIALOG_WIDTH = 860;

export interface ProposalDialogProps {
  proposal: Proposal;
  onClose(): void;
  /** Approved: the page it made or changed, to open. */
  onApproved(pageId: string): void;
  now?: Date;
}

type Step = "read" | "edit" | "reject";

export function ProposalDialog({ proposal, onClose, onApproved, now }: ProposalDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useMemo(() => knowledgeClient(ws.api), [ws.api]);
  const [step, setStep] = useState<Step>("read");
  const [edited, setEdited] = useState<Edited>({ title: proposal.title, body: proposal.body });
  const [note, setNote] = useState("");
  const { busy, send } = useSending();
  const who = proposerOf(proposal);
  const rename = renameLine(proposal);
  const editing = step === "edit";

  const decide = (act: () => Promise<string | null>, done: string) =>
    send(act, (pageId) => {
      toast(done);
      void overviewStoreFor(ws.api).refresh();
      if (pageId) onApproved(pageId);
      onClose();
    });
  const approve = () =>
    decide(async () => {
      const answer = await client.approve(proposal.id, approval(proposal, editing ? edited : null));
      return answer?.pageId ?? proposal.pageId;
    }, approvedToast(proposal));
  const reject = () =>
    decide(async () => {
      await client.reject(proposal.id, note.trim());
      return null;
    }, TURNED_DOWN);

  const footer = !proposal.canDecide ? (
    <p className="kb-proposal__muted">{ONLY_EDITORS}</p>
  ) : step === "reject" ? (
    <>
      <Button variant="ghost" disabled={busy} onClick={() => setStep("read")}>
        Back
      </Button>
      <Button
        variant="danger"
        disabled={busy || note.length > NOTE_MAX}
        onClick={() => void reject()}
      >
        Turn it down
      </Button>
    </>
  ) : (
    <>
      <Button variant="ghost" disabled={busy} onClick={() => setStep("reject")}>
        Turn down
      </Button>
      {!editing && (
        <Button variant="secondary" disabled={busy} onClick={() => setStep("edit")}>
          Edit first
        </Button>
      )}
      <Button
        disabled={busy || (editing && (!edited.body.trim() || edited.title.length > TITLE_MAX))}
        onClick={() => void approve()}
      >
        {editing ? "Approve with my changes" : "Approve"}
      </Button>
    </>
  );

  return (
    <Modal
      width={DIALOG_WIDTH}
      header={dialogTitle(proposal)}
      onClose={onClose}
      closeOnScrim={!editing}
      className="kb-proposal"
      footer={footer}
    >
      <p className="kb-proposal__who">
        <strong>{who.id ? ws.displayName(who.id) : "Someone"}</strong>
        {who.forId ? isolated`, working for ${ws.displayName(who.forId)},` : ""}
        {` proposed this ${relativeTime(proposal.createdAt, now)}`}
      </p>
      {proposal.summary && <p className="kb-proposal__summary">“{proposal.summary}”</p>}
      {proposal.stale && proposal.current && (
        <Banner tone="warning" icon="triangle-alert">
          {staleWarning(proposal.current.version)}
        </Banner>
      )}
      {rename && <p>{rename}</p>}
      <DiffView before={proposal.current?.body ?? ""} after={proposal.body} />
      {editing && (
        <div className="kb-proposal__edit">
          <Field label="Title">
            <TextInput
              maxLength={TITLE_MAX}
              value={edited.title}
              onChange={(event) => setEdited({ ...edited, title: event.target.value })}
            />
          </Field>
          <Suspense fallback={<Spinner />}>
            <LazyPageEditor
              value={edited.body}
              onChange={(body) => setEdited((e) => ({ ...e, body }))}
            />
          </Suspense>
        </div>
      )}
      {step === "reject" && (
        <Field label="Why not (optional, for the record)">
          <TextArea
            rows={3}
            maxLength={NOTE_MAX}
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
        </Field>
      )}
    </Modal>
  );
}
