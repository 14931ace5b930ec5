// The files client: the library list, one file's record and server preview, removal, views
// and storage usage, over the main client's transport.
import { useMemo } from "react";
import type { Api } from "../lib/api/client";
import { isApiError } from "../lib/api/errors";
import { query, seg } from "../lib/api/request";
import { useWorkspace } from "../lib/live";
import type { FileRecord } from "../messages";

/** A file as the library answers it. */
export interface LibraryFile extends FileRecord {
  id: string;
  name: string;
  contentType?: string;
  size?: number;
  url?: string;
  thumbnailUrl?: string | null;
  roomId?: string | null;
  /** Null while the upload is not yet sent. */
  messageId?: string | null;
  threadRootId?: string | null;
  uploadedBy?: string | null;
  createdAt?: string | null;
  viewedAt?: string | null;
  /** The current version; 1 when absent. */
  version?: number;
  comments?: number;
  /** Working public links. */
  publicLinks?: number;
  canShare?: boolean;
  canDelete?: boolean;
}

export type FilesSort = "newest" | "name" | "size" | "viewed" | (string & {});

export interface FilesQuery {
  q?: string | null;
  scope?: string | null;
  /** Only files from agents. */
  agents?: boolean;
  uploaderId?: string | null;
  owner?: string | null;
  category?: string | null;
  roomId?: string | null;
  /** Kinds, sent joined by ",". */
  type?: readonly string[] | string | null;
  sort?: FilesSort | null;
  cursor?: string | null;
  limit?: number;
}

export interface FilesPage {
  files: LibraryFile[];
  next: string | null;
  counts?: { all: number; private: number };
  /** Counts by finder category. */
  categories?: Record<string, number>;
}

/** The server's rendering of a file version for previews. */
export interface ServerPreview {
  kind: "markdown" | "code" | "json" | "csv" | "tsv" | "diff" | "text" | "pdf" | "none";
  language?: string | null;
  /** A leading part of the file, or null. */
  text: string | null;
  reason?: "binary" | "empty" | "unavailable" | null;
  truncated?: boolean;
}

export interface StorageUsage {
  bytes: number;
  count: number;
  byKind: { kind: string; count: number; bytes: number }[];
}

export function filesQuery(params: FilesQuery): string {
  const type = Array.isArray(params.type) ? params.type.join(",") : params.type;
  return query({
    q: params.q?.trim(),
    scope: params.scope,
    agents: params.agents ? "1" : undefined,
    uploaderId: params.uploaderId,
    owner: params.owner,
    category: params.category,
    roomId: params.roomId,
    type: type as string | null | undefined,
    sort: params.sort === "newest" ? undefined : params.sort,
    cursor: params.cursor,
    limit: params.limit,
  });
}

export type FilesClient = ReturnType<typeof filesClient>;

export function filesClient(api: Pick<Api, "call">) {
  const file = (id: string) => `/api/files/${seg(id)}`;
  return {
    list: async (params: FilesQuery = {}): Promise<FilesPage> => {
      const answer = await api.call<Partial<FilesPage> | null>(
        "GET",
        `/api/files${filesQuery(params)}`,
      );
      return {
        ...answer,
        files: Array.isArray(answer?.files) ? answer.files : [],
        next: answer?.next ?? null,
      };
    },
    /** The file as it stands now; null when it is gone (404). */
    info: async (id: string): Promise<LibraryFile | null> => {
      try {
        const answer = await api.call<{ file?: LibraryFile | null }>("GET", `${file(id)}/info`);
        return answer?.file ?? null;
      } catch (error) {
        if (isApiError(error) && error.status === 404) return null;
        throw error;
      }
    },
    preview: (id: string, options: { more?: boolean; version?: number | null } = {}) =>
      api.call<ServerPreview>(
        "GET",
        `${file(id)}/preview${query({ more: options.more ? 1 : undefined, version: options.version })}`,
      ),
    remove: (id: string) => api.call<unknown>("DELETE", file(id)),
    /** Records a view; never fails. */
    view: async (id: string): Promise<void> => {
      try {
        await api.call<unknown>("POST", `${file(id)}/view`, {});
      } catch {
        // A lost view record is not worth telling anyone about.
      }
    },
    usage: () => api.call<StorageUsage>("GET", "/api/workspace/settings/storage/usage"),
  };
}

/** The files client of the current workspace. */
export function useFilesClient(): FilesClient {
  const { api } = useWorkspace();
  return useMemo(() => filesClient(api), [api]);
}
