// The automation editor: its fields, the server's review, saving (and trying it once), and the
// webhook step when saving or rotating made a URL. A dialog, or inline in another view.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useLiveWorkspace } from "../../lib/live";
import { Button, Modal, useToast } from "../../ui";
import {
  editorHeading,
  previewRequest,
  reviewDisabled,
  reviewProblem,
  saveBlocked,
  saveDraft,
  secretsStep,
  showsRoomField,
  startingDraft,
  type AutomationDraft,
  type EditorStep,
} from "../editor";
import { automationListsFor } from "../useAutomations";
import { useClient } from "./useClient";
import type { Automation, Preview, Proposal, RunRecord, Secrets } from "../types";
import { EditorFields } from "./EditorFields";
import { ReviewStep } from "./ReviewStep";
import { SecretsStep } from "./SecretsStep";
import { useEditorWorld } from "./useEditorWorld";
import "./automations.css";

export interface AutomationEditorProps {
  /** Edits this automation. */
  automation?: Automation | null;
  /** Saves this proposal. */
  proposal?: Proposal | null;
  /** The room it's made for, when one is fixed. */
  roomId?: string | null;
  /** The thread it's made from. */
  authoringThreadId?: string | null;
  /** Opens at the webhook step with these (after a rotation). */
  secrets?: Secrets | null;
  inline?: boolean;
  onClose(): void;
  /** It was saved; the editor has closed. */
  onSaved?(automation: Automation, trial: RunRecord | null): void;
}

const WIDTHS: Record<EditorStep, number> = { edit: 680, review: 640, secrets: 600 };
const TRY_ONCE_TITLE =
  "Saves it, then runs it once now: its answer is kept in its history, not posted.";

export function AutomationEditor(props: AutomationEditorProps) {
  const { automation, proposal, inline, onClose, onSaved } = props;
  const client = useClient();
  const live = useLiveWorkspace();
  const toast = useToast();
  const world = useEditorWorld();
  const [draft, setDraft] = useState<AutomationDraft>(() => {
    const roomId = automation?.roomId ?? proposal?.roomId ?? props.roomId ?? null;
    return startingDraft({
      automation,
      proposal,
      roomId: props.roomId,
      authoringThreadId: props.authoringThreadId ?? null,
      firstAgentId: world.agents(roomId, null)[0]?.id ?? null,
    });
  });
  const [step, setStep] = useState<EditorStep>(props.secrets ? "secrets" : "edit");
  const [preview, setPreview] = useState<Preview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // Kept in this component only, and dropped with it.
  const [shown, setShown] = useState<{ automation: Automation; secrets: Secrets } | null>(
    automation && props.secrets ? { automation, secrets: props.secrets } : null,
  );
  const [saved, setSaved] = useState<{ automation: Automation; trial: RunRecord | null } | null>(
    null,
  );
  const showRoom = useMemo(
    () => showsRoomField(!!automation, props.roomId ?? proposal?.roomId),
    [automation, props.roomId, proposal?.roomId],
  );

  const change = (patch: Partial<AutomationDraft>) => {
    setDraft((d) => ({ ...d, ...patch }));
    setError(null);
  };

  const review = async () => {
    const problem = reviewProblem(draft);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    setError(null);
    try {
      setPreview(await client.preview(previewRequest(draft, automation?.id)));
      setStep("review");
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const save = async (tryOnce: boolean) => {
    setBusy(true);
    setError(null);
    try {
      const answer = await saveDraft(client, draft, {
        editing: automation,
        proposalId: proposal?.id,
        tryOnce,
      });
      const lists = automationListsFor(live);
      lists.put(answer.automation);
      lists.noteRun(answer.automation.id, answer.trial?.runId);
      toast(answer.toast);
      if (answer.trialError) toast(answer.trialError, { tone: "danger" });
      if (answer.secrets) {
        setShown({ automation: answer.automation, secrets: answer.secrets });
        setSaved({ automation: answer.automation, trial: answer.trial });
        setStep("secrets");
        return;
      }
      onClose();
      onSaved?.(answer.automation, answer.trial);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const finish = () => {
    onClose();
    if (saved) onSaved?.(saved.automation, saved.trial);
  };

  const roomName = world.room(draft.roomId)?.name ?? null;
  const heading = editorHeading({ step, automation, fromProposal: !!proposal, roomName });
  const blocked = saveBlocked(preview) || busy;

  let body;
  let footer;
  if (step === "secrets" && shown) {
    body = <SecretsStep step={secretsStep(shown.automation, shown.secrets)} />;
    footer = (
      <Button variant="primary" onClick={finish}>
        Done
      </Button>
    );
  } else if (step === "review" && preview) {
    body = (
      <ReviewStep
        name={draft.name.trim()}
        preview={preview}
        timeZone={draft.timeZone}
        agentName={world.agentName(draft.agentId)}
      />
    );
    footer = (
      <>
        <Button variant="ghost" disabled={busy} onClick={() => setStep("edit")}>
          Back
        </Button>
        <Button
          variant="secondary"
          disabled={blocked}
          title={TRY_ONCE_TITLE}
          onClick={() => void save(true)}
        >
          Save and try it once
        </Button>
        <Button variant="primary" disabled={blocked} onClick={() => void save(false)}>
          {automation ? "Save changes" : "Save"}
        </Button>
      </>
    );
  } else {
    body = <EditorFields draft={draft} onChange={change} showRoom={showRoom} world={world} />;
    footer = (
      <Button
        variant="primary"
        disabled={reviewDisabled(draft, busy)}
        onClick={() => void review()}
      >
        Review
      </Button>
    );
  }

  return (
    <Modal
      width={WIDTHS[step]}
      inline={inline}
      onClose={step === "secrets" ? finish : onClose}
      closeOnScrim={false}
      label={heading.title}
      className="pm-auto-editor"
      header={
        <span className="pm-auto-editor__title">
          <span>{heading.title}</span>
          <span className="pm-auto-editor__room">{heading.room}</span>
        </span>
      }
      footer={
        <>
          {error && (
            <p className="pm-auto-editor__error" role="alert">
              {error}
            </p>
          )}
          {footer}
        </>
      }
    >
      {body}
    </Modal>
  );
}
