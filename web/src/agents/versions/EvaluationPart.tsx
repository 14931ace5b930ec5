// The evaluation: its cases, running them, and the latest run's results with Pass and Fail.
// Answers are shown as plain text: they are the agent's words, never rendered.
import { useState, type ReactNode } from "react";
import { lastSeen } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Badge, Button, Spinner, Isolate } from "../../ui";
import {
  useConfigsClient,
  type CaseFields,
  type EvalCase,
  type EvalResult,
  type EvalRun,
  type Evaluation,
} from "../clients/configs";
import { useAction } from "../useAction";
import { CaseEditor } from "./CaseEditor";
import {
  canReview,
  caseDetail,
  checkText,
  isRunning,
  lastRunLine,
  opensByDefault,
  resultStatus,
  resultsTitle,
} from "./cases";
import type { EvaluationStore } from "./evaluationStore";

interface EvaluationPartProps {
  agentId: string;
  name: string;
  computer: string;
  /** "your", or the owner's first name with "'s". */
  login: string;
  evaluation: Evaluation | null;
  store: EvaluationStore;
}

/** The case being edited: a saved one, or "new". */
type Editing = EvalCase | "new" | null;

export function EvaluationPart(props: EvaluationPartProps) {
  const { agentId, name, computer, login, evaluation, store } = props;
  const client = useConfigsClient();
  const { busy, run } = useAction();
  const [editing, setEditing] = useState<Editing>(null);
  const latest = evaluation?.runs[0];
  const running = isRunning(latest);

  const save = async (fields: CaseFields) => {
    const caseId = editing && editing !== "new" ? editing.id : undefined;
    const done = await run("case", async () => {
      await client.saveCase(agentId, fields, caseId);
      return true;
    });
    if (!done) return;
    setEditing(null);
    store.reload();
  };
  const act = async (action: string, send: () => Promise<unknown>) => {
    const done = await run(action, async () => {
      await send();
      return true;
    });
    if (done) store.reload();
  };

  return (
    <section className="pm-versions__part" aria-labelledby="pm-versions-evaluation">
      <div className="pm-versions__title-row">
        <h4 className="pm-versions__title" id="pm-versions-evaluation">
          Evaluation
        </h4>
        <Button
          variant="secondary"
          size="sm"
          icon="plus"
          disabled={editing !== null}
          onClick={() => setEditing("new")}
        >
          Add a case
        </Button>
      </div>
      <p className="pm-admin-lead">
        Cases <Isolate>{name}</Isolate> should get right, run against its settings as they are. Each
        is a request on {computer} with {login} login, so it uses tokens. Answers aren't posted
        anywhere.
      </p>

      {editing === "new" && (
        <CaseEditor
          saved={null}
          busy={busy === "case"}
          onCancel={() => setEditing(null)}
          onSave={(f) => void save(f)}
        />
      )}

      {!evaluation ? (
        <p className="pm-admin-waiting" role="status">
          <Spinner size={14} /> Loading…
        </p>
      ) : evaluation.cases.length === 0 ? (
        <p className="pm-admin-waiting">
          No cases yet. Add what a good answer must (or mustn't) say, or leave the checks empty to
          review answers yourself.
        </p>
      ) : (
        <ul className="pm-admin-list" aria-label="Cases">
          {evaluation.cases.map((c) =>
            editing !== "new" && editing?.id === c.id ? (
              <li key={c.id} className="pm-versions__row">
                <CaseEditor
                  saved={c}
                  busy={busy === "case"}
                  onCancel={() => setEditing(null)}
                  onSave={(f) => void save(f)}
                />
              </li>
            ) : (
              <li key={c.id} className="pm-versions__row">
                <div className="pm-versions__text">
                  <span className="pm-versions__name">
                    {c.name}
                    {!c.required && <Badge tone="neutral">optional</Badge>}
                  </span>
                  <span className="pm-versions__line">{caseDetail(c)}</span>
                </div>
                <Button
                  variant="ghost"
                  size="sm"
                  disabled={editing !== null}
                  onClick={() => setEditing(c)}
                >
                  Edit
                </Button>
                <Button
                  variant="ghost"
                  size="sm"
                  icon="trash-2"
                  aria-label={`Remove ${c.name}`}
                  title={`Remove ${c.name}`}
                  disabled={busy !== null}
                  onClick={() => void act(`remove:${c.id}`, () => client.removeCase(agentId, c.id))}
                />
              </li>
            ),
          )}
        </ul>
      )}

      {evaluation && (
        <div className="pm-versions__run">
          <span className="pm-versions__line" role="status">
            {lastRunLine(latest, (at) => lastSeen(at))}
          </span>
          {running ? (
            <Button
              variant="secondary"
              size="sm"
              icon="circle-stop"
              disabled={busy !== null}
              onClick={() => void act("stop", () => client.cancelEval(agentId, latest!.id))}
            >
              Stop
            </Button>
          ) : (
            <Button
              variant="secondary"
              size="sm"
              icon="play"
              disabled={busy !== null || evaluation.cases.length === 0}
              onClick={() => void act("run", () => client.runEval(agentId))}
            >
              Run evaluation
            </Button>
          )}
        </div>
      )}

      {latest && latest.results.length > 0 && evaluation && (
        <Results
          agentId={agentId}
          run={latest}
          cases={evaluation.cases}
          onReviewed={(e) => store.take(agentId, e)}
        />
      )}
    </section>
  );
}

interface ResultsProps {
  agentId: string;
  run: EvalRun;
  cases: EvalCase[];
  onReviewed(evaluation: Evaluation): void;
}

function Results({ agentId, run, cases, onReviewed }: ResultsProps) {
  const ws = useWorkspace();
  const client = useConfigsClient();
  const action = useAction();
  const review = async (r: EvalResult, passed: boolean) => {
    const answer = await action.run(`review:${r.caseId}`, () =>
      client.review(agentId, run.id, r.caseId, { passed }),
    );
    if (answer) onReviewed(answer);
  };

  return (
    <section className="pm-versions__results" aria-labelledby="pm-versions-results">
      <h5 className="pm-versions__subtitle" id="pm-versions-results">
        {resultsTitle(run)}
      </h5>
      <ul className="pm-admin-list">
        {run.results.map((r) => {
          const name = cases.find((c) => c.id === r.caseId)?.name ?? "A removed case";
          return (
            <li key={r.caseId} className="pm-versions__result" data-status={r.status}>
              <Folded opens={opensByDefault(r)}>
                <summary className="pm-versions__summary">
                  <span className="pm-versions__name">{name}</span>
                  <Badge tone={statusTone(r.status)}>{resultStatus(r.status)}</Badge>
                  {r.regression && <Badge tone="danger">regression</Badge>}
                </summary>
                <div className="pm-versions__result-body">
                  {r.checks.length > 0 && (
                    <ul className="pm-versions__marks">
                      {r.checks.map((c, i) => (
                        <li key={i} data-passed={c.passed}>
                          <span aria-hidden="true">{c.passed ? "✓" : "✗"}</span>{" "}
                          <span className="pm-visually-hidden">
                            {c.passed ? "Passed: " : "Failed: "}
                          </span>
                          {checkText(c.check)}
                        </li>
                      ))}
                    </ul>
                  )}
                  {r.reviewedBy && (
                    <p className="pm-versions__line">
                      reviewed by <Isolate>{ws.displayName(r.reviewedBy)}</Isolate>
                      {r.reviewNote ? `: ${r.reviewNote}` : ""}
                    </p>
                  )}
                  <pre className="pm-versions__answer">{r.output || "(no answer)"}</pre>
                  {canReview(run, r) && (
                    <div
                      className="pm-versions__actions"
                      role="group"
                      aria-label={`Review ${name}`}
                    >
                      <Button
                        variant="secondary"
                        size="sm"
                        icon="check"
                        disabled={action.busy !== null}
                        onClick={() => void review(r, true)}
                      >
                        Pass
                      </Button>
                      <Button
                        variant="secondary"
                        size="sm"
                        icon="x"
                        disabled={action.busy !== null}
                        onClick={() => void review(r, false)}
                      >
                        Fail
                      </Button>
                    </div>
                  )}
                </div>
              </Folded>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

/**
 * Open at first when it asks for attention, and again whenever it starts to (an answer that
 * comes in needing review); otherwise as the viewer left it, so a review doesn't fold it away.
 */
function Folded({ opens, children }: { opens: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(opens);
  const [asked, setAsked] = useState(opens);
  if (asked !== opens) {
    setAsked(opens);
    if (opens) setOpen(true);
  }
  return (
    <details open={open} onToggle={(e) => setOpen(e.currentTarget.open)}>
      {children}
    </details>
  );
}

function statusTone(status: string) {
  switch (status) {
    case "passed":
      return "ok";
    case "failed":
    case "error":
      return "danger";
    case "review":
      return "warning";
    default:
      return "neutral";
  }
}
