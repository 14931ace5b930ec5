// Whether a to-do waits on the user: a block on them, a plan to approve, or an agent's turn back.
import type { Todo } from "../../../lib/api/types";
import { agentOf, assigneesOf, ownerOf } from "./fields";

const AGENT_NEEDS = new Set(["review", "blocked", "plan", "failed"]);
const PLANNING_NEEDS = new Set(["proposed", "escalated"]);

const field = (value: unknown, key: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[key] : undefined;

export function needsYou(todo: Todo, meId: string): boolean {
  if (todo.status !== "open") return false;
  const ownsOrDoes = ownerOf(todo) === meId || assigneesOf(todo).includes(meId);
  if (todo.stage === "blocked" && field(todo.blocked, "onMemberId") === meId) return true;
  const planning = field(todo.planning, "state");
  if (typeof planning === "string" && PLANNING_NEEDS.has(planning) && ownsOrDoes) return true;
  const agent = agentOf(todo);
  const agentTurn = !!agent && typeof agent.state === "string" && AGENT_NEEDS.has(agent.state);
  const hasPlan = !!todo.plan && typeof todo.plan === "object";
  return (agentTurn || hasPlan) && (agent?.handedBy === meId || ownsOrDoes);
}
