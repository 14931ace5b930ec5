// The task card of a `task` block; its card comes from the block state.
import { Avatar, Button, personAvatar } from "../../ui";
import type { Block } from "../types";
import { useBlocksEnv } from "./env";
import { namesPhrase } from "./logic";
import { str } from "./parts";

const STAGES = new Set(["todo", "doing", "review", "blocked", "done"]);

const AGENT_STATES: Record<string, string> = {
  queued: "queued",
  waiting_approval: "waiting for approval",
  working: "working",
  blocked: "blocked",
  handed_in: "handed in",
  failed: "didn't finish",
  stopped: "stopped",
  interrupted: "interrupted",
  plan_approval: "plan to approve",
  planning: "planning",
  disagreed: "couldn't agree",
};

const LIVE_STATES = new Set(["working", "planning"]);

const BUTTONS: Record<string, string> = {
  review: "Review",
  approve: "Approve",
  answer: "Answer",
  open: "Open",
};

export interface TaskCardData {
  id?: string;
  private?: boolean;
  stage?: string;
  title?: string;
  ref?: string;
  status?: string;
  assignees?: string[];
  owner?: string;
  agent?: { id?: string; state?: string } | null;
  needs?: string;
  action?: string;
  runId?: string;
}

/** Who a task card names: its assignees, else its owner unless an agent works on it. */
export function taskPeople(card: TaskCardData): string[] {
  const assignees = Array.isArray(card.assignees)
    ? card.assignees.filter((a) => typeof a === "string")
    : [];
  if (assignees.length) return assignees;
  if (card.owner && !card.agent?.id) return [card.owner];
  return [];
}

export function TaskCardBlock({ id }: { block: Block; id: string }) {
  const env = useBlocksEnv();
  const card = env.stateOf(id)?.task as TaskCardData | undefined;
  if (card?.private === true) {
    return <div className="pm-blocks__task pm-blocks__task--plain">A private task</div>;
  }
  if (!card || typeof card !== "object") {
    return (
      <div className="pm-blocks__task pm-blocks__task--plain">
        A task{" "}
        <Button
          size="sm"
          variant="secondary"
          disabled={env.readOnly}
          onClick={() => env.openTask(null)}
        >
          Open
        </Button>
      </div>
    );
  }
  const open = () => env.openTask(card.id);
  const stage = STAGES.has(str(card.stage)) ? str(card.stage) : "todo";
  const people = taskPeople(card);
  const names = people.map((p) =>
    p === env.viewer.memberId ? "You" : (env.member(p)?.displayName ?? "Someone"),
  );
  const agentId = str(card.agent?.id);
  const agentState = str(card.agent?.state);
  const action = BUTTONS[str(card.action)] ?? "Open";
  return (
    <div className="pm-blocks__task" data-stage={stage}>
      <span className="pm-blocks__task-stage" data-stage={stage} aria-label={stage} />
      <div className="pm-blocks__task-main">
        <button
          type="button"
          className="pm-blocks__task-title"
          data-done={stage === "done" || undefined}
          disabled={env.readOnly}
          onClick={open}
        >
          {str(card.title)}
        </button>
        <div className="pm-blocks__task-meta">
          {str(card.ref) && <span className="pm-blocks__task-ref">{str(card.ref)}</span>}
          {str(card.status) && <span>{str(card.status)}</span>}
          {people.length > 0 && (
            <span className="pm-blocks__chip">
              <Avatar {...personAvatar(env.member(people[0]), names[0])} size={18} />
              <span>{namesPhrase(names)}</span>
            </span>
          )}
          {agentId && (
            <span className="pm-blocks__task-agent">
              {LIVE_STATES.has(agentState) && (
                <span className="pm-blocks__live" aria-hidden="true" />
              )}
              {env.member(agentId)?.displayName ?? "An agent"}
              {AGENT_STATES[agentState] && ` · ${AGENT_STATES[agentState]}`}
            </span>
          )}
        </div>
        {str(card.needs) && <div className="pm-blocks__task-needs">Needs: {str(card.needs)}</div>}
      </div>
      <Button
        size="sm"
        variant="secondary"
        disabled={env.readOnly}
        onClick={() =>
          action === "Approve" && card.runId ? void env.approveRun(card.runId) : open()
        }
      >
        {action}
      </Button>
    </div>
  );
}
