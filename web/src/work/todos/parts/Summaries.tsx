// What an agent's work left behind: evidence, attempts, working copies, GitHub and usage.
import { useState } from "react";
import { useWorkspace } from "../../../lib/live";
import { openLink } from "../../../desktop";
import { shortStamp } from "../../../lib/dates";
import { Badge, Banner, Button, ConfirmButton } from "../../../ui";
import type { Attempt, Evidence, GitHubLink, Usage, WorkingCopy } from "./model";
import { attemptRunWord } from "../rules";
import { Md } from "./Markdown";
import {
  PR_TEXT,
  PR_TONE,
  REVIEW_TEXT,
  attemptHead,
  canCheckGitHub,
  changedFiles,
  copyChanges,
  githubWarning,
  overlapWarning,
  usageLine,
} from "./summaries";

/** A member's name for these lines: "you", the name, or what the caller says for nobody. */
function useNames() {
  const ws = useWorkspace();
  const me = ws.me?.id;
  return (id: string | null | undefined, gone: string) => {
    if (id && id === me) return "you";
    const m = id ? ws.member(id) : undefined;
    return m && !m.removedAt ? m.displayName : gone;
  };
}

function ExternalLink({ url, children }: { url: string; children: string }) {
  return (
    <button type="button" className="td-link" onClick={() => void openLink(url)}>
      {children}
    </button>
  );
}

function FileList({ files }: { files: readonly string[] }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="td-files">
      <button type="button" className="td-link" aria-expanded={open} onClick={() => setOpen(!open)}>
        {changedFiles(files.length)}
      </button>
      {open && (
        <ul className="td-files__list">
          {files.map((f) => (
            <li key={f}>{f}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

const EVIDENCE_ROWS: [keyof Evidence, string][] = [
  ["verification", "Checked:"],
  ["limitations", "Not done or unverified:"],
  ["decisions", "Decided:"],
  ["openQuestions", "Open questions:"],
  ["nextSteps", "Next:"],
];

export function EvidenceList({ items }: { items: readonly Evidence[] }) {
  const name = useNames();
  return (
    <div className="td-evidence">
      {items.map((e, i) => (
        <section key={e.id} className="td-evidence__item">
          <div className="td-evidence__head">
            <strong>{i === 0 ? "Handed in" : "Earlier"}</strong> · {name(e.authorId, "An agent")} ·{" "}
            {shortStamp(e.createdAt)}
          </div>
          {e.summary && <Md text={e.summary} />}
          {EVIDENCE_ROWS.map(([key, label]) =>
            e[key] ? (
              <div key={key} className="td-evidence__row">
                <span className="td-evidence__label">{label}</span>
                <Md text={String(e[key])} />
              </div>
            ) : null,
          )}
          {e.prUrl && <ExternalLink url={e.prUrl}>Pull request</ExternalLink>}
          {e.baseCommit && e.headCommit && (
            <code className="td-commits">
              {e.baseCommit.slice(0, 10)} → {e.headCommit.slice(0, 10)}
            </code>
          )}
          {!!e.changedFiles?.length && <FileList files={e.changedFiles} />}
        </section>
      ))}
    </div>
  );
}

export function AttemptsList({ items }: { items: readonly Attempt[] }) {
  const name = useNames();
  return (
    <ul className="td-attempts">
      {items.map((a) => {
        const status = a.run?.status;
        const tone = status === "failed" ? "danger" : status === "succeeded" ? "ok" : "neutral";
        return (
          <li key={a.messageId} className="td-attempts__row">
            <span>
              {attemptHead(
                a,
                name(a.agentId, "Removed agent"),
                a.requestedBy ? name(a.requestedBy, "someone who left") : null,
              )}
            </span>
            {status && <Badge tone={tone}>{attemptRunWord(status)}</Badge>}
            {!!a.delegated && <span> · asked {a.delegated} more</span>}
            <span className="td-muted"> {shortStamp(a.createdAt)}</span>
          </li>
        );
      })}
    </ul>
  );
}

export interface WorkingCopiesProps {
  items: readonly WorkingCopy[];
  onRemove(id: string): void;
}

export function WorkingCopies({ items, onRemove }: WorkingCopiesProps) {
  const name = useNames();
  return (
    <div className="td-copies">
      {items.map((w) => (
        <section key={w.id} className="td-copies__item">
          <div className="td-copies__head">
            <strong>{w.status === "active" ? "Working copy" : "Working copy, removed"}</strong>
            {" · "}
            {name(w.agentId, "Removed agent")}
            {w.computerName && ` · on ${w.computerName}`}
          </div>
          {w.branch && (
            <div>
              <code>{w.branch}</code>
              {w.baseRef && (
                <>
                  {" from "}
                  <code>{w.baseRef}</code>
                </>
              )}
              {w.baseCommit && <code> {w.baseCommit.slice(0, 10)}</code>}
              {w.headCommit && w.headCommit !== w.baseCommit && (
                <code> → {w.headCommit.slice(0, 10)}</code>
              )}
            </div>
          )}
          <div className="td-muted">{copyChanges(w)}</div>
          {(w.overlaps ?? []).map((o) => (
            <Banner key={o.taskId} tone="warning">
              {overlapWarning(o)}
            </Banner>
          ))}
          {w.note && <div>Kept: {w.note}</div>}
          {!!w.changedFiles?.length && (
            <ul className="td-files__list" aria-label="Changed files">
              {w.changedFiles.map((f) => (
                <li key={f}>{f}</li>
              ))}
            </ul>
          )}
          {w.canRemove && (
            <div className="td-copies__remove">
              <ConfirmButton confirmLabel="Remove it" onConfirm={() => onRemove(w.id)}>
                Remove working copy
              </ConfirmButton>
              <p className="td-muted">
                Its computer keeps it if anything in it isn't saved elsewhere. The branch stays.
              </p>
            </div>
          )}
        </section>
      ))}
    </div>
  );
}

export interface GitHubSummaryProps {
  link: GitHubLink;
  /** The caller's "Check with GitHub". */
  onCheck?: () => void;
}

export function GitHubSummary({ link, onCheck }: GitHubSummaryProps) {
  return (
    <section className="td-github">
      <div className="td-github__head">GitHub · {link.repository}</div>
      <div>
        {link.issueNumber != null &&
          (link.issueUrl ? (
            <ExternalLink url={link.issueUrl}>{`Issue #${link.issueNumber}`}</ExternalLink>
          ) : (
            `Issue #${link.issueNumber}`
          ))}
        {link.prNumber != null ? (
          <>
            {" · "}
            {link.prUrl ? (
              <ExternalLink url={link.prUrl}>{`Pull request #${link.prNumber}`}</ExternalLink>
            ) : (
              `Pull request #${link.prNumber}`
            )}{" "}
            {link.prState && <Badge tone={PR_TONE[link.prState]}>{PR_TEXT[link.prState]}</Badge>}
          </>
        ) : (
          " · no pull request yet"
        )}
        {link.reviewState && <span> · {REVIEW_TEXT[link.reviewState]}</span>}
      </div>
      {(link.actions ?? []).map((a, i) => {
        const text = githubWarning(a);
        return text ? (
          <Banner key={i} tone="warning">
            {text}
          </Banner>
        ) : null;
      })}
      {onCheck && canCheckGitHub(link) && (
        <Button size="sm" variant="secondary" onClick={onCheck}>
          Check with GitHub
        </Button>
      )}
    </section>
  );
}

export function UsageSummary({ usage }: { usage: Usage }) {
  const name = useNames();
  if (!usage.runs) return null;
  const who = (id: string) => name(id, "someone who left");
  const login = (id: string) => {
    const n = who(id);
    return n === "you" ? "your login" : `${n}'s login`;
  };
  const requesters = (usage.byRequester ?? []).map((r) => who(r.memberId));
  const sponsors = (usage.bySponsor ?? []).map((s) => `${login(s.memberId)} (${s.runs})`);
  return (
    <section className="td-usage">
      <div className="td-usage__head">Usage</div>
      <div>{usageLine(usage)}</div>
      {(requesters.length > 0 || sponsors.length > 0) && (
        <div className="td-muted">
          {requesters.length > 0 && `For ${requesters.join(", ")}`}
          {sponsors.length > 0 && ` · paid by ${sponsors.join(", ")}`}
        </div>
      )}
    </section>
  );
}
