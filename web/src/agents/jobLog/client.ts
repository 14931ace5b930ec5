// The job log client: what a premade agent handled, newest first, a page at a time.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";

/** One question or message a premade agent handled, with its outcome. */
export interface JobLogEntry {
  id: string;
  outcome: string;
  /** Whoever asked or wrote; null when the server no longer knows them. */
  askedBy: string | null;
  question: string;
  /** The conversation it came in; null for none. */
  roomId: string | null;
  createdAt: string;
  note: string | null;
  /** Markdown written by the agent. */
  answer: string | null;
}

/** The most entries one answer holds; fewer means there are no more. */
export const JOB_LOG_PAGE = 50;

type Rec = Record<string, unknown>;
const text = (v: unknown) => (typeof v === "string" ? v : "");
const maybe = (v: unknown) => (typeof v === "string" && v ? v : null);

function entryOf(v: unknown): JobLogEntry | null {
  if (!v || typeof v !== "object") return null;
  const e = v as Rec;
  const id = text(e.id);
  if (!id) return null;
  return {
    id,
    outcome: text(e.outcome),
    askedBy: maybe(e.askedBy),
    question: text(e.question),
    roomId: maybe(e.roomId),
    createdAt: text(e.createdAt),
    note: maybe(e.note),
    answer: maybe(e.answer),
  };
}

export type JobLogClient = ReturnType<typeof jobLogClient>;

export function jobLogClient(api: Pick<Api, "call">) {
  return {
    /** The newest page, or the page before `before` (an entry's `createdAt`). */
    log: async (agentId: string, before?: string | null): Promise<JobLogEntry[]> => {
      const answer = await api.call<unknown>(
        "GET",
        `/api/agents/${seg(agentId)}/job-log${query({ before })}`,
      );
      return (Array.isArray(answer) ? answer : [])
        .map(entryOf)
        .filter((e): e is JobLogEntry => !!e);
    },
  };
}

/** The job log client of the current account and workspace. */
export function useJobLogClient(): JobLogClient {
  const { api } = useWorkspace();
  return useMemo(() => jobLogClient(api), [api]);
}
