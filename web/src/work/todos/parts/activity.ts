// One line of a to-do's activity: who, for whom, what they did, and where the event's text goes.
import type { TodoEvent } from "./model";

type Place = "none" | "below" | "space" | "paren" | "backIn" | "colon" | "oneLine";

const KINDS: Record<string, [phrase: string, place: Place]> = {
  comment: ["", "below"],
  progress: ["noted", "below"],
  created: ["made this to-do", "below"],
  assigned: ["assigned it to", "space"],
  unassigned: ["unassigned it", "paren"],
  handoff: ["handed it to", "oneLine"],
  send_back: ["sent it back", "below"],
  taken_back: ["took it back", "below"],
  blocked: ["is blocked", "below"],
  completed: ["finished", "below"],
  failed: ["didn't finish", "below"],
  plan: ["proposed sub-tasks", "below"],
  plan_approved: ["approved the plan", "below"],
  plan_discarded: ["discarded the plan", "below"],
  done: ["marked it done", "below"],
  reopened: ["reopened it", "backIn"],
  recurred: ["", "below"],
  suggested: ["suggested this to-do", "below"],
  moved: ["moved it to", "space"],
  unblocked: ["unblocked it", "backIn"],
  subtask: ["added a sub-task", "colon"],
  planning: ["asked agents to plan it", "below"],
  plan_ready: ["brought back a plan", "below"],
  plan_escalated: ["stopped planning without a plan", "below"],
  plan_sent_back: ["sent the plan back", "below"],
  plan_stopped: ["stopped the planning", "below"],
  git: ["", "below"],
};

export interface LineNames {
  /** The author's name; null when the author isn't a member. */
  author: string | null;
  /** The name of whom it is for, when the event says. */
  forName?: string | null;
  /** Whether a person (not an agent or the system) wrote it. */
  byPerson: boolean;
  /** Git events inline (the task pane's compact list); in this pane they go below. */
  gitInline?: boolean;
}

export interface ActivityLine {
  /** "Ana for Bo marked it done: back in Today" — everything before the time. */
  head: string;
  /** Markdown shown under the line, or null. */
  below: string | null;
}

export function activityLine(event: TodoEvent, names: LineNames): ActivityLine {
  const body = (event.body ?? "").trim();
  let [phrase, place] = KINDS[event.kind] ?? ["", "below"];
  if (event.kind === "blocked" && (names.byPerson || event.forId)) phrase = "marked it blocked";
  if (event.kind === "git" && names.gitInline) place = "space";
  if (place === "oneLine") place = body.includes("\n") ? "below" : "space";

  let head = names.author ?? "Pellmora";
  if (event.forId) head += ` for ${names.forName ?? "someone"}`;
  if (phrase) head += ` ${phrase}`;
  if (!body || place === "below" || place === "none")
    return { head, below: body && place === "below" ? body : null };
  switch (place) {
    case "space":
      head += ` ${body}`;
      break;
    case "paren":
      head += ` (${body})`;
      break;
    case "backIn":
      head += `: back in ${body}`;
      break;
    case "colon":
      head += `: ${body}`;
      break;
  }
  return { head, below: null };
}
