// The apps client: one function per server operation on apps, their releases and their records.
import type { Api } from "../lib/api/client";
import { query, seg } from "../lib/api/request";
import type {
  App,
  AppRecord,
  CommentsAnswer,
  DataAnswer,
  Env,
  FrameToken,
  LaunchAnswer,
  MovePreview,
  RecordComment,
  RecordsPage,
  RecordsQuery,
  SavedView,
  Standing,
  Visibility,
} from "./types";

export type AppsRequest = Api["call"];

export interface CreateAppRequest {
  roomId: string;
  name: string;
  icon: string;
  template: "dashboard" | "blank";
}

/** One of the three kinds of change `update` makes. */
export type AppUpdate =
  | { name: string; icon: string; description: string }
  | { visibility: Visibility }
  | { networkAllow: string[] };

export interface ListOptions {
  roomId?: string | null;
  archived?: boolean;
}

/** A list answered bare or inside an object under `key`. */
function listIn<T>(answer: unknown, key: string): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const inner = (answer as Record<string, unknown> | null)?.[key];
  return Array.isArray(inner) ? (inner as T[]) : [];
}

const ROOT = "/api/apps";
const one = (id: string) => `${ROOT}/${seg(id)}`;
const record = (id: string, recordId: string) => `${one(id)}/records/${seg(recordId)}`;

export type AppsClient = ReturnType<typeof createAppsClient>;

export function createAppsClient(request: AppsRequest) {
  const call = request;
  return {
    list: async ({ roomId, archived }: ListOptions = {}): Promise<App[]> =>
      listIn<App>(
        await call<unknown>("GET", ROOT + query({ roomId, archived: archived ? 1 : undefined })),
        "apps",
      ),
    get: (id: string) => call<App>("GET", one(id)),
    create: (body: CreateAppRequest) => call<App>("POST", ROOT, body),
    update: (id: string, body: AppUpdate) => call<App>("PATCH", one(id), body),
    archive: (id: string) => call<App>("POST", `${one(id)}/archive`, {}),
    restore: (id: string) => call<App>("POST", `${one(id)}/restore`, {}),
    pin: (id: string, pinned: boolean) =>
      call<unknown>(pinned ? "PUT" : "DELETE", `${one(id)}/pin`),
    launch: (id: string, opts: { draft: boolean; versionId: string | null }) =>
      call<LaunchAnswer>("POST", `${one(id)}/launch`, {
        draft: opts.draft,
        versionId: opts.versionId,
      }),
    token: (id: string, env: Env) => call<FrameToken>("POST", `${one(id)}/token`, { env }),
    publish: (id: string, note: string | null = null) =>
      call<App>("POST", `${one(id)}/publish`, { note }),
    rollback: (id: string, versionId: string) =>
      call<App>("POST", `${one(id)}/rollback`, { versionId }),
    decide: (requestId: string, action: "publish" | "decline", standing: Standing | null = null) =>
      call<unknown>("POST", `/api/app-publish-requests/${seg(requestId)}/decide`, {
        action,
        standing,
      }),
    movePreview: (id: string, to: string) =>
      call<MovePreview>("GET", `${one(id)}/move${query({ to })}`),
    move: (id: string, to: string) => call<App>("POST", `${one(id)}/move`, { to }),
    decideMove: (requestId: string, action: "confirm" | "cancel") =>
      call<unknown>("POST", `/api/app-move-requests/${seg(requestId)}/decide`, { action }),
    grant: (id: string, agentId: string, standing: Standing) =>
      call<App>("POST", `${one(id)}/grants`, { agentId, standing }),
    revoke: (id: string, grantId: string) =>
      call<App>("DELETE", `${one(id)}/grants/${seg(grantId)}`),

    // Records and saved views.
    data: async (id: string): Promise<DataAnswer> => {
      const answer = await call<Partial<DataAnswer> | null>("GET", `${one(id)}/data`);
      return {
        views: Array.isArray(answer?.views) ? answer.views : [],
        counts: {
          live: answer?.counts?.live ?? {},
          preview: answer?.counts?.preview ?? {},
        },
      };
    },
    records: async (id: string, q: RecordsQuery): Promise<RecordsPage> => {
      const { search, sort, ...rest } = q;
      const body: Record<string, unknown> = { ...rest, cursor: q.cursor ?? null };
      if (search) body.search = search;
      if (sort) body.sort = sort;
      const answer = await call<Partial<RecordsPage> | null>(
        "POST",
        `${one(id)}/records/search`,
        body,
      );
      const records = listIn<AppRecord>(answer, "records");
      return {
        records,
        total: typeof answer?.total === "number" ? answer.total : records.length,
        nextCursor: answer?.nextCursor ?? null,
      };
    },
    addRecord: (id: string, env: Env, entity: string, data: Record<string, unknown>) =>
      call<AppRecord>("POST", `${one(id)}/records`, { env, entity, data }),
    /** `data`: the changed fields only. */
    updateRecord: (id: string, recordId: string, env: Env, data: Record<string, unknown>) =>
      call<AppRecord>("PATCH", record(id, recordId), { env, data }),
    deleteRecord: (id: string, recordId: string, env: Env) =>
      call<unknown>("DELETE", record(id, recordId) + query({ env })),
    comments: async (id: string, recordId: string, env: Env): Promise<CommentsAnswer> => {
      const answer = await call<Partial<CommentsAnswer>>(
        "GET",
        `${record(id, recordId)}/comments${query({ env })}`,
      );
      return {
        record: answer.record!,
        comments: listIn<RecordComment>(answer, "comments"),
      };
    },
    comment: (id: string, recordId: string, env: Env, body: string) =>
      call<RecordComment>("POST", `${record(id, recordId)}/comments`, { env, body }),
    saveView: (id: string, view: SavedView) =>
      view.id
        ? call<SavedView>("PUT", `${one(id)}/views/${seg(view.id)}`, view)
        : call<SavedView>("POST", `${one(id)}/views`, view),
    deleteView: (id: string, viewId: string) =>
      call<unknown>("DELETE", `${one(id)}/views/${seg(viewId)}`),
  };
}
