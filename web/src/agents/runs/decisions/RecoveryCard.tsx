// An interrupted run and the three ways on: leave it, start again or resume. Outside actions
// whose result isn't known block both ways that would redo work.
import { plainText, useWorkspace, type InterruptedItem } from "../../../lib/live";
import { Button, ConfirmButton, Icon } from "../../../ui";
import { useAction } from "../../useAction";
import {
  RECOVER_TOASTS,
  RESUME_KEEPS_SESSION,
  agentLabel,
  recoveryLead,
  recoveryRequest,
  recoveryTitle,
  resumeBlockedText,
  uncertainText,
  worktreeText,
  type RecoverAction,
} from "./texts";
import "./decisions.css";

export interface RecoveryCardProps {
  item: InterruptedItem;
}

export function RecoveryCard({ item }: RecoveryCardProps) {
  const ws = useWorkspace();
  const { busy, run: send } = useAction();
  const run = item.run;
  const agent = agentLabel(ws.member(run.agentMemberId));
  const request = recoveryRequest(item, plainText);
  const worktree = worktreeText(item.worktree);
  const uncertain = uncertainText(item.uncertainActions);
  const warnings = (item.restartWarnings ?? []).filter((w) => w.trim());
  const blocked = resumeBlockedText(item.resumeBlockedBy);
  const unsure = (item.uncertainActions ?? 0) > 0;
  const title = recoveryTitle(item, agent);

  const recover = (action: RecoverAction, acknowledge = false) =>
    send(action, () => ws.api.recoverRun(run.id, { action, acknowledge }), RECOVER_TOASTS[action]);

  return (
    <article className="pm-decision pm-decision--recovery" aria-label={title}>
      <header className="pm-decision__head">
        <Icon name="circle-alert" size={16} />
        <span className="pm-decision__title">{title}</span>
      </header>
      <p className="pm-decision__text">{recoveryLead(item)}</p>
      {request && <p className="pm-decision__quote">{request}</p>}
      <ul className="pm-decision__facts">
        {item.lastActivity && <li>Last seen: {item.lastActivity}</li>}
        {worktree && <li>{worktree}</li>}
        {uncertain && (
          <li className="pm-decision__warning">
            <Icon name="triangle-alert" size={14} />
            {uncertain}
          </li>
        )}
        {warnings.map((w, i) => (
          <li key={i} className="pm-decision__warning">
            <Icon name="triangle-alert" size={14} />
            {w}
          </li>
        ))}
        {blocked && <li className="pm-decision__blocked">{blocked}</li>}
      </ul>
      <div className="pm-decision__actions">
        <Button
          variant="secondary"
          size="sm"
          disabled={!!busy}
          onClick={() => void recover("leave")}
        >
          Leave it
        </Button>
        {warnings.length > 0 ? (
          <ConfirmButton
            confirmLabel="Start again anyway"
            disabled={!!busy || unsure}
            onConfirm={() => void recover("restart", true)}
          >
            Start again
          </ConfirmButton>
        ) : (
          <Button
            variant="secondary"
            size="sm"
            disabled={!!busy || unsure}
            onClick={() => void recover("restart")}
          >
            Start again
          </Button>
        )}
        <Button
          variant="agent"
          size="sm"
          disabled={!!busy || unsure || !!blocked}
          title={
            item.resumeBlockedBy?.trim() || (item.sessionKept ? RESUME_KEEPS_SESSION : undefined)
          }
          onClick={() => void recover("resume")}
        >
          Resume
        </Button>
      </div>
    </article>
  );
}
