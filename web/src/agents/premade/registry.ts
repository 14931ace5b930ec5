// The premade jobs: agents made for one job, whose abilities are fixed. Each job brings its
// own set-up flow and its own page; the agents tab finds them here.
import type { ComponentType } from "react";
import type { Member } from "../../lib/api/types";
import type { SettingsTarget } from "../../settings";
import type { IconName } from "../../ui";

export interface PremadePageProps {
  agent: Member;
  /** The agents the viewer owns or can use, for the switcher. */
  agents: Member[];
  /** The requested section. */
  section?: string;
  onNavigate(target: SettingsTarget): void;
  onOpenConversation?: (id: string) => void;
  narrow: boolean;
}

export interface PremadeFlowProps {
  onNavigate(target: SettingsTarget): void;
  /** Back to the new-agent wizard. */
  onCancel(): void;
}

export interface PremadeJob {
  job: string;
  label: string;
  description: string;
  icon: IconName;
  Flow: ComponentType<PremadeFlowProps>;
  Page: ComponentType<PremadePageProps>;
}

/** The jobs in the order they are offered. */
export const PREMADE_ORDER = ["status_reporter", "stand_in"] as const;

export type PremadeJobId = (typeof PREMADE_ORDER)[number];

/** What each job shows wherever it is offered; its flow and page come with its registration. */
export const PREMADE_ROWS: Record<
  PremadeJobId,
  Pick<PremadeJob, "job" | "label" | "description" | "icon">
> = {
  status_reporter: {
    job: "status_reporter",
    label: "Status reporter",
    description:
      "Tells teammates how your projects are going while you're away. Read-only, only the folders you pick, and you see every question.",
    icon: "activity",
  },
  stand_in: {
    job: "stand_in",
    label: "Stand-in",
    description:
      "Replies for you while you're away, under your name with a clear tag, from the conversation and your instructions. Only you can see it.",
    icon: "calendar-clock",
  },
};

export interface PremadeRegistry {
  register(entry: PremadeJob): () => void;
  /** The registered jobs, in their order; the same array until a registration. */
  list(): readonly PremadeJob[];
  /** A job id's entry; nothing for no job or an unknown one. */
  get(job: string | null | undefined): PremadeJob | undefined;
  subscribe(fn: () => void): () => void;
}

export function createPremadeRegistry(entries: readonly PremadeJob[] = []): PremadeRegistry {
  const jobs = new Map<string, PremadeJob>(entries.map((e) => [e.job, e]));
  const listeners = new Set<() => void>();
  const order = (job: string) => {
    const at = (PREMADE_ORDER as readonly string[]).indexOf(job);
    return at < 0 ? PREMADE_ORDER.length : at;
  };
  const sorted = () => [...jobs.values()].sort((a, b) => order(a.job) - order(b.job));
  let list: readonly PremadeJob[] = sorted();
  const changed = () => {
    list = sorted();
    for (const fn of listeners) fn();
  };
  return {
    register(entry) {
      jobs.set(entry.job, entry);
      changed();
      return () => {
        if (jobs.get(entry.job) !== entry) return;
        jobs.delete(entry.job);
        changed();
      };
    },
    list: () => list,
    get: (job) => (job ? jobs.get(job) : undefined),
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
  };
}

/** The app's own registry; tests build theirs with `createPremadeRegistry`. */
export const premadeJobs = createPremadeRegistry();
