// The knowledge client: grows with the Knowledge area.
import type { Api } from "../lib/api/client";

export interface PageSummary {
  id: string;
  kind: string;
  title: string;
  slug: string;
  excerpt?: string;
  roomId?: string | null;
  projectId?: string | null;
  tags?: string[];
  dueEntries?: number;
  pendingProposals?: number;
  memberId?: string | null;
  updatedAt?: string;
}

export interface KnowledgeOverview {
  index: PageSummary | null;
  pages: PageSummary[];
  proposals: unknown[];
  needsYou: number;
  dueForYou: number;
  settings: { reviewDays: number; trustedAgentIds: string[] };
}

export interface NewPage {
  title: string;
  /** A room's page or a project's; neither makes a workspace page. */
  roomId?: string | null;
  projectId?: string | null;
  tags: string[];
  editPolicy: "members" | "owners";
  body?: string;
}

export type KnowledgeClient = ReturnType<typeof knowledgeClient>;

export function knowledgeClient(api: Pick<Api, "call">) {
  return {
    overview: async (): Promise<KnowledgeOverview> => {
      const answer = await api.call<Partial<KnowledgeOverview> | null>("GET", "/api/knowledge");
      return {
        index: answer?.index ?? null,
        pages: Array.isArray(answer?.pages) ? answer.pages : [],
        proposals: Array.isArray(answer?.proposals) ? answer.proposals : [],
        needsYou: answer?.needsYou ?? 0,
        dueForYou: answer?.dueForYou ?? 0,
        settings: {
          reviewDays: answer?.settings?.reviewDays ?? 90,
          trustedAgentIds: answer?.settings?.trustedAgentIds ?? [],
        },
      };
    },
    create: (page: NewPage) =>
      api.call<{ page: PageSummary }>("POST", "/api/knowledge/pages", page),
  };
}
