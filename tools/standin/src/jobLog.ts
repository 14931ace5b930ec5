// The job log premade agents keep: every question or message they handled, with its outcome.
//
// REST:
// - GET /api/agents/:id/job-log[?before={createdAt}]: its owner only (403 otherwise); the 50
//   newest entries, newest first, or the 50 before the given time (compared as times; 400 for
//   one that isn't). Each {id, outcome, askedBy, question, roomId, createdAt, note, answer}.
// Controls:
// - POST /_control/agents/:agentId/job-log {entries?: [{outcome?, askedBy? (a name or id),
//   question?, roomId? (a room name or id), createdAt?, note?, answer?}], count?: n}: adds the
//   entries given (answered questions from Tomás in #general, now, unless said), or n generated
//   ones a minute apart going back from now ("Question {k}", k = 1 the newest); answers
//   {added: [entries]}.
import { agentOf, perAgentStore } from "./agentAdmin.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, type Router } from "./http.ts";
import { agentNamed, isRec, person, roomNamed, workspaceOf } from "./named.ts";
import { inWorkspace } from "./rest.ts";
import { newId, type State } from "./state.ts";

export interface JobLogEntry {
  id: string;
  outcome: string;
  askedBy: string | null;
  question: string;
  roomId: string | null;
  createdAt: string;
  note: string | null;
  answer: string | null;
}

export const PAGE = 50;
const COUNT_MAX = 500;

const logs = perAgentStore<JobLogEntry[]>();

export function jobLog(state: State, agentId: string): JobLogEntry[] {
  const s = logs(state);
  let list = s.get(agentId);
  if (!list) {
    list = [];
    s.set(agentId, list);
  }
  return list;
}

/** A page of entries, newest first; `before` an ISO time or null for the newest. */
export function page(entries: JobLogEntry[], before: string | null): JobLogEntry[] {
  const limit = before === null ? Number.POSITIVE_INFINITY : Date.parse(before);
  if (Number.isNaN(limit))
    throw new HttpError(400, "before must be a time, like an entry's createdAt.");
  return entries
    .filter((e) => Date.parse(e.createdAt) < limit)
    .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt))
    .slice(0, PAGE);
}

export function jobLogApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  r.on("GET", "/api/agents/:id/job-log", (ctx) => {
    const state = controls.state;
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    if (agent.agent?.ownerMemberId !== at.me.id) {
      throw new HttpError(403, `Only its owner sees what ${agent.displayName} was asked.`);
    }
    return page(jobLog(state, agent.id), ctx.query.get("before"));
  });

  return r;
}

export function jobLogControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  r.on("POST", "/_control/agents/:agentId/job-log", ({ params, body }) => {
    const state = controls.state;
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, params.agentId);
    const log = jobLog(state, agent.id);
    const now = Date.now();
    const general = state.conversations.find(
      (c) => c.workspaceId === ws.id && c.kind === "room" && c.name === "general",
    );
    const entry = (given: Record<string, unknown>, at: number): JobLogEntry => {
      const str = (name: string) =>
        typeof given[name] === "string" ? (given[name] as string) : null;
      const createdAt = str("createdAt");
      if (createdAt !== null && Number.isNaN(Date.parse(createdAt))) {
        throw new HttpError(400, "createdAt must be an ISO time.");
      }
      return {
        id: newId(state, "job"),
        outcome: str("outcome") ?? "answered",
        askedBy: given.askedBy === null ? null : person(state, ws, given.askedBy ?? "tomas").id,
        question: str("question") ?? "How is the API work going?",
        roomId:
          given.roomId === null
            ? null
            : given.roomId === undefined
              ? (general?.id ?? null)
              : roomNamed(state, ws, given.roomId).id,
        createdAt: createdAt ? new Date(createdAt).toISOString() : new Date(at).toISOString(),
        note: str("note"),
        answer: str("answer"),
      };
    };
    const added: JobLogEntry[] = [];
    const entries = field(body, "entries");
    if (Array.isArray(entries)) {
      for (const given of entries) added.push(entry(isRec(given) ? given : {}, now));
    }
    const count = field(body, "count");
    if (count !== undefined) {
      if (typeof count !== "number" || !Number.isInteger(count) || count < 0 || count > COUNT_MAX) {
        throw new HttpError(400, `count is a whole number up to ${COUNT_MAX}.`);
      }
      for (let k = 1; k <= count; k++) {
        added.push(
          entry(
            { question: `Question ${k}`, answer: `Answer ${k}: **on track**.` },
            now - (k - 1) * 60_000,
          ),
        );
      }
    }
    log.push(...added);
    return { added };
  });

  return r;
}
