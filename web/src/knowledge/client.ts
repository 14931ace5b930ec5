// The knowledge client: one function per server operation of the Knowledge area.
import type { Api } from "../lib/api/client";
import { isApiError } from "../lib/api/errors";
import { featureError, type FeatureHolder } from "../lib/api/features";
import { query, seg } from "../lib/api/request";

export type PageKind = "index" | "topic" | "bio";
export type EditPolicy = "members" | "owners";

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

export interface Page {
  id: string;
  kind: string;
  title: string;
  slug: string;
  body: string;
  tags: string[];
  version: number;
  roomId: string | null;
  projectId: string | null;
  editPolicy: EditPolicy;
  /** Null: workspace owners look after it. */
  ownerId: string | null;
  fromMessage: boolean;
  updatedBy: string | null;
  updatedAt: string;
  canEdit: boolean;
  canManage: boolean;
}

export interface FactContext {
  kind: "fact" | "decision" | "convention" | "rejected";
  status: "established" | "proposed" | "observed";
  branch?: string | null;
  repository?: string | null;
  commit?: string | null;
  paths?: string[];
  staleHead?: string | null;
  source?: string | null;
}

export interface Fact {
  id: string;
  text: string;
  ownerId: string | null;
  review?: "due" | null;
  dueAt?: string | null;
  validatedAt?: string | null;
  validatedBy?: string | null;
  evidence?: string | null;
  createdAt: string;
  updatedAt?: string;
  context: FactContext | null;
}

export type ReviewAction = "confirm" | "update" | "remove";

export interface FactReview {
  id: string;
  action: ReviewAction;
  reviewedBy: string | null;
  createdAt: string;
  evidence: string;
  beforeText?: string | null;
  afterText?: string | null;
}

export interface Proposal {
  id: string;
  /** Null for a new page. */
  pageId: string | null;
  title: string;
  body: string;
  summary?: string;
  current?: { title: string; body: string; version: number } | null;
  /** The page changed after the agent read it. */
  stale?: boolean;
  requestedBy?: string | null;
  agentId?: string | null;
  sourceMessageId?: string | null;
  createdAt: string;
  needsYou?: boolean;
  canDecide?: boolean;
}

export interface PageAnswer {
  page: Page;
  entries: Fact[];
  proposals: Proposal[];
}

export interface Revision {
  version: number;
  via: "create" | "edit" | "agent" | "proposal" | "restore";
  restoredVersion?: number | null;
  editedBy?: string | null;
  createdAt: string;
  note?: string | null;
}

export interface Bio {
  responsibilities: string;
  goals: string;
  more: string;
  page: { id: string; version: number; updatedAt: string } | null;
  canEdit: boolean;
}

export interface SearchResult {
  page: PageSummary;
  /** The matched words sit between « and ». */
  snippet: string;
}

export interface KnowledgeSettings {
  reviewDays: number;
  trustedAgentIds: string[];
}

export interface KnowledgeOverview {
  index: PageSummary | null;
  pages: PageSummary[];
  proposals: Proposal[];
  needsYou: number;
  dueForYou: number;
  settings: KnowledgeSettings;
}

export interface NewPage {
  title: string;
  /** A room's page or a project's; neither makes a workspace page. */
  roomId?: string | null;
  projectId?: string | null;
  tags: string[];
  editPolicy: EditPolicy;
  body?: string;
}

export interface PageEdit {
  /** Left out when the title is unchanged, and always for bios. */
  title?: string;
  tags: string[];
  body: string;
  /** The version editing started from: the server answers 409 when a newer one exists. */
  baseVersion: number;
}

export type PageSettingsChange = Partial<{
  editPolicy: EditPolicy;
  ownerId: string | null;
  roomId: string | null;
}>;

export interface FactFields {
  text: string;
  ownerId: string | null;
}

export interface ReviewSend {
  action: ReviewAction;
  evidence: string;
  /** The new text, for updates. */
  text?: string;
}

export interface BioSave {
  responsibilities: string;
  goals: string;
  more: string;
  /** Sent once the bio has a page. */
  baseVersion?: number;
}

export const SEARCH_LIMIT = 20;
export const DEFAULT_REVIEW_DAYS = 90;

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

const PAGES = "/api/knowledge/pages";
const page = (id: string) => `${PAGES}/${seg(id)}`;
const entry = (id: string) => `/api/knowledge/entries/${seg(id)}`;
const proposal = (id: string) => `/api/knowledge/proposals/${seg(id)}`;

export type KnowledgeClient = ReturnType<typeof knowledgeClient>;

export function knowledgeClient(api: Pick<Api, "call">) {
  return {
    overview: async (): Promise<KnowledgeOverview> => {
      const answer = await api.call<Partial<KnowledgeOverview> | null>("GET", "/api/knowledge");
      return {
        index: answer?.index ?? null,
        pages: list(answer?.pages),
        proposals: list(answer?.proposals),
        needsYou: answer?.needsYou ?? 0,
        dueForYou: answer?.dueForYou ?? 0,
        settings: {
          reviewDays: answer?.settings?.reviewDays ?? DEFAULT_REVIEW_DAYS,
          trustedAgentIds: list(answer?.settings?.trustedAgentIds),
        },
      };
    },
    search: async (q: string, limit = SEARCH_LIMIT): Promise<SearchResult[]> => {
      const answer = await api.call<{ results?: SearchResult[] } | null>(
        "GET",
        `/api/knowledge/search${query({ q, limit })}`,
      );
      return list(answer?.results);
    },
    settings: (change: { reviewDays: number } | { trustedAgentIds: string[] }) =>
      api.call<unknown>("PUT", "/api/knowledge/settings", change),

    page: async (id: string): Promise<PageAnswer> => {
      const answer = await api.call<PageAnswer>("GET", page(id));
      return { ...answer, entries: list(answer.entries), proposals: list(answer.proposals) };
    },
    bySlug: (slug: string) => api.call<{ page: Page }>("GET", `/api/knowledge/slugs/${seg(slug)}`),
    create: (fields: NewPage) => api.call<{ page: PageSummary }>("POST", PAGES, fields),
    update: (id: string, edit: PageEdit) => api.call<{ page: Page }>("PATCH", page(id), edit),
    pageSettings: (id: string, change: PageSettingsChange) =>
      api.call<unknown>("PUT", `${page(id)}/settings`, change),
    remove: (id: string) => api.call<unknown>("DELETE", page(id)),

    history: async (id: string): Promise<Revision[]> => {
      const answer = await api.call<{ revisions?: Revision[] } | null>(
        "GET",
        `${page(id)}/history`,
      );
      return list(answer?.revisions);
    },
    revision: (id: string, version: number) =>
      api.call<{ title: string; body: string }>("GET", `${page(id)}/history/${seg(version)}`),
    restore: (id: string, version: number) =>
      api.call<unknown>("POST", `${page(id)}/restore`, { version }),

    addEntry: (pageId: string, fields: FactFields) =>
      api.call<unknown>("POST", `${page(pageId)}/entries`, fields),
    editEntry: (id: string, fields: FactFields) => api.call<unknown>("PATCH", entry(id), fields),
    review: (id: string, send: ReviewSend) =>
      api.call<unknown>("POST", `${entry(id)}/review`, send),
    reviews: async (id: string): Promise<FactReview[]> => {
      const answer = await api.call<{ reviews?: FactReview[] } | null>(
        "GET",
        `${entry(id)}/reviews`,
      );
      return list(answer?.reviews);
    },

    bio: (memberId: string) => api.call<Bio>("GET", `/api/knowledge/bios/${seg(memberId)}`),
    saveBio: (memberId: string, bio: BioSave) =>
      api.call<unknown>("PUT", `/api/knowledge/bios/${seg(memberId)}`, bio),

    /** As proposed with no edit; with one, the decider's body and title. */
    approve: (id: string, edit?: { body: string; title: string }) =>
      api.call<{ pageId: string }>("POST", `${proposal(id)}/approve`, edit ?? {}),
    reject: (id: string, note: string) =>
      api.call<unknown>("POST", `${proposal(id)}/reject`, { note }),
  };
}

/** Another person saved a newer version since this edit began. */
export function isVersionConflict(error: unknown): boolean {
  return isApiError(error) && error.status === 409;
}

/** A failed overview as the header and reader word it: an older server reads as one. */
export function overviewError(error: unknown, workspace: FeatureHolder | null | undefined): string {
  return featureError(error, workspace, "knowledge");
}
