// The agent's side of a to-do: hand it off, follow the work, review it, answer it, take it back.
import { useState, type KeyboardEvent } from "react";
import { errorText } from "../../../lib/api";
import { hasFeature } from "../../../lib/api/features";
import { useLive, useWorkspace } from "../../../lib/live";
import type { Run } from "../../../lib/live";
import { RunCard } from "../../../agents/runs";
import { AgentPortrait, Badge, Button, TextArea, useToast } from "../../../ui";
import type { TodoDetail as ClientDetail } from "../client";
import type { TodoDetail, TodoRecord } from "./model";
import { isPending } from "./model";
import { agentStateLabel } from "../rules";
import { AttemptsList, EvidenceList } from "./Summaries";
import { HandOffForm } from "./HandOffForm";
import { PlanSplit } from "./PlanSplit";
import { TodoCheckbox } from "./Checkbox";
import { Md } from "./Markdown";
import { jumpToMessage, openConversation } from "./navigate";
import { useTodos } from "../store";
import { isolated } from "../../../lib/bidi";

export const FEEDBACK_MAX = 8000;
const LIVE_RUN = new Set(["approval", "awaiting_approval", "queued", "running"]);

export interface AgentCardProps {
  detail: TodoDetail;
  /** Takes an action's answer: the pane shows it, the store has it. */
  onDetail(detail: ClientDetail): void;
  reload(): void;
  onOpen(id: string): void;
  /** The task pane lists sub-tasks itself. */
  hideSubtasks?: boolean;
}

export function AgentCard({ detail, onDetail, reload, onOpen, hideSubtasks }: AgentCardProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const workspace = useLive((s) => s.workspace);
  const [handing, setHanding] = useState(false);
  const [feedback, setFeedback] = useState("");
  const [busy, setBusy] = useState(false);
  const todo = detail.todo;
  const agent = todo.agent;
  const subtasks = detail.subtasks;
  const open = todo.status === "open";

  if (!agent && !open && !subtasks.length) return null;

  const act = async (action: () => Promise<unknown>, said: string, after?: () => void) => {
    setBusy(true);
    try {
      const answer = await action();
      if (answer && typeof answer === "object" && "events" in answer)
        onDetail(answer as ClientDetail);
      toast(said, { tone: "ok" });
      after?.();
      return true;
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      return false;
    } finally {
      setBusy(false);
    }
  };

  if (handing || (!agent && open) || agent?.state === "none") {
    if (handing)
      return (
        <section className="td-agent">
          <HandOffForm
            todo={todo}
            onDone={(d) => {
              onDetail(d);
              setHanding(false);
            }}
            onCancel={() => setHanding(false)}
          />
        </section>
      );
    if (!agent)
      return (
        <section className="td-agent">
          <p>
            <strong>Hand it to an agent</strong> It works on it on its owner's computer and reports
            back here.
          </p>
          {!isPending(todo) && (
            <Button variant="agent" onClick={() => setHanding(true)}>
              Hand off
            </Button>
          )}
        </section>
      );
  }

  if (!agent) return <SubtaskList todo={todo} subtasks={subtasks} onOpen={onOpen} />;

  const member = ws.member(agent.memberId);
  const name = member && !member.removedAt ? member.displayName : "Removed agent";
  const ownerId = member?.agent?.ownerMemberId as string | undefined;
  const label = agentStateLabel(todo, ownerId ? ws.displayName(ownerId) : null);
  const chat = ws.agentChat(agent.memberId);
  const evidence = detail.evidence ?? [];
  const attempts = detail.attempts ?? [];
  const state = agent.state;
  const newest = detail.runs?.[0];
  const run =
    (newest && (ws.state.runs.get(newest.id) ?? (newest as Run))) ||
    ws.agentRunning(agent.memberId);
  const asks = state === "review" || state === "blocked" || state === "failed";

  const sendBack = () => {
    const text = feedback.trim();
    if (!text || busy) return;
    void act(
      () => store.api.sendBack(todo.id, text),
      "Sent back",
      () => setFeedback(""),
    );
  };
  const onFeedbackKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      sendBack();
    }
  };

  return (
    <section className="td-agent" aria-label="Agent">
      <div className="td-agent__who">
        <AgentPortrait
          identity={agent.memberId}
          size={36}
          className={label?.working ? "td-working" : undefined}
        />
        <div>
          <div className="td-agent__name">{name}</div>
          <div className="td-muted">
            {agent.finish === "close" ? "Closes it itself" : "You review it"}
            {" · reports in "}
            {agent.report === "thread" && agent.reportRoomId ? (
              <button
                type="button"
                className="td-link"
                onClick={() =>
                  jumpToMessage(
                    agent.reportRoomId!,
                    agent.reportThreadId ?? todo.source?.messageId ?? "",
                    agent.reportThreadId,
                  )
                }
              >
                its thread
              </button>
            ) : chat ? (
              <button type="button" className="td-link" onClick={() => openConversation(chat.id)}>
                your private chat
              </button>
            ) : (
              "a private chat"
            )}
          </div>
        </div>
        {label && <Badge tone={label.tone}>{label.label}</Badge>}
      </div>

      {state === "review" && evidence.length > 0 && <EvidenceList items={evidence.slice(0, 1)} />}
      {attempts.length > 1 && <AttemptsList items={attempts} />}
      {state === "review" && !evidence.length && agent.summary && (
        <div>
          <h3 className="td-subhead">What it did</h3>
          <Md text={agent.summary} />
        </div>
      )}
      {(state === "blocked" || state === "failed") && (agent.blocker || agent.needs) && (
        <div className={`td-box td-box--${state === "blocked" ? "warning" : "danger"}`}>
          <strong>{state === "blocked" ? "Blocked" : "It didn't finish"}</strong>
          {agent.blocker && <Md text={agent.blocker} />}
          {agent.needs && <p>Needs from you: {agent.needs}</p>}
        </div>
      )}
      {todo.plan && (
        <PlanSplit
          key={JSON.stringify(todo.plan)}
          todo={todo}
          agentName={member ? name : null}
          onDetail={onDetail}
        />
      )}
      {!hideSubtasks && subtasks.length > 0 && (
        <SubtaskList todo={todo} subtasks={subtasks} onOpen={onOpen} />
      )}
      {run && LIVE_RUN.has(run.status) && <RunCard run={run as Run} />}

      {open && asks && (
        <div className="td-feedback">
          <TextArea
            rows={3}
            maxLength={FEEDBACK_MAX}
            aria-label="Feedback"
            placeholder={
              state === "blocked"
                ? isolated`Answer ${name}, then send it back`
                : isolated`What should ${name} change?`
            }
            value={feedback}
            onChange={(e) => setFeedback(e.target.value)}
            onKeyDown={onFeedbackKey}
          />
          <div className="td-actions">
            <Button
              variant="ghost"
              disabled={busy}
              onClick={() => void act(() => store.api.takeBack(todo.id), "Taken back")}
            >
              Take it back
            </Button>
            <Button variant="secondary" disabled={busy || !feedback.trim()} onClick={sendBack}>
              Send back
            </Button>
            {state === "review" && (
              <Button
                variant="primary"
                disabled={busy}
                onClick={() =>
                  void act(() => store.update(todo.id, { status: "done" }), "Marked done")
                }
              >
                Mark done
              </Button>
            )}
          </div>
        </div>
      )}
      {open && state === "working" && (subtasks.length > 0 || todo.plan) && (
        <div className="td-actions">
          <Button
            variant="ghost"
            disabled={busy}
            onClick={() =>
              void act(
                () => store.api.takeBack(todo.id),
                "Taken back: anything still running was stopped",
              )
            }
          >
            Take it back
          </Button>
          {hasFeature(workspace, "pause") && (
            <Button
              variant="secondary"
              disabled={busy}
              onClick={() => {
                const paused = !todo.agentPausedAt;
                void act(
                  () => ws.api.pauseTodo(todo.id, { paused }),
                  paused ? "Paused: its next runs wait" : "Resumed",
                  reload,
                );
              }}
            >
              {todo.agentPausedAt ? "Resume" : "Pause"}
            </Button>
          )}
        </div>
      )}
      {open && state === "none" && (
        <Button variant="agent" onClick={() => setHanding(true)}>
          Hand off again
        </Button>
      )}
    </section>
  );
}

function SubtaskList({
  todo,
  subtasks,
  onOpen,
}: {
  todo: TodoRecord;
  subtasks: readonly TodoRecord[];
  onOpen(id: string): void;
}) {
  const ws = useWorkspace();
  const done = subtasks.filter((s) => s.status === "done").length;
  return (
    <div className="td-subtasks" aria-label="Sub-tasks">
      <h3 className="td-subhead">
        Sub-tasks · {todo.subtasks?.done ?? done} of {todo.subtasks?.total ?? subtasks.length} done
      </h3>
      <ul>
        {subtasks.map((s) => (
          <li key={s.id} className="td-subtasks__row">
            <TodoCheckbox todo={s} />
            <button type="button" className="td-link" onClick={() => onOpen(s.id)}>
              {s.title}
            </button>
            {s.agent && <span className="td-muted">{ws.displayName(s.agent.memberId)}</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}
