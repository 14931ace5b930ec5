// The discussion, versions and public-links client: a file's comments and versions, file and
// thread links, the operations on one link and the workspace's public-link settings, over the
// main client's transport. Ids are URL-encoded in paths.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { fileDisplayName, sendUploadForm, type SendFormOptions } from "../../lib/api/upload";
import { useWorkspace } from "../../lib/live";

export type LinkStatus = "pending" | "active" | "expired" | "declined" | "revoked";

export interface PublicLink {
  id: string;
  kind: "file" | "thread";
  name?: string;
  fileId?: string | null;
  status: LinkStatus;
  /** Active, but public links are off in the workspace. */
  paused?: boolean;
  version?: number;
  messageCount?: number;
  fileCount?: number;
  allowDownload?: boolean;
  views?: number;
  expiresAt?: string | null;
  revokedAt?: string | null;
  createdBy?: string | null;
  requestedByAgent?: string | null;
  requestedDays?: number | null;
  requestReason?: string | null;
  /** Present while the link works. */
  url?: string | null;
  sourceDeleted?: boolean;
  canDecide?: boolean;
  canManage?: boolean;
}

export interface PreviewFile {
  id: string;
  name: string;
  size: number;
}

export interface PreviewMessage {
  id: string;
  /** The author's name as the public page shows it. */
  author?: string | { displayName?: string; name?: string } | null;
  authorMemberId?: string | null;
  createdAt: string;
  body: string;
  poll?: { options?: (string | { text?: string; label?: string })[] } | null;
  files?: PreviewFile[];
}

export interface ThreadPreview {
  title?: string;
  /** From a private room or a direct message. */
  private?: boolean;
  messages: PreviewMessage[];
  /** System lines and cards the public page leaves out. */
  omitted?: number;
  lastMessageId?: string;
}

export interface ThreadLinkRequest {
  expiresAt: string;
  fileIds: string[];
  lastMessageId?: string;
  confirmPrivate?: boolean;
}

export interface FileLinkRequest {
  version: number;
  expiresAt: string | null;
  allowDownload: boolean;
  /** Sent only when ticked. */
  confirmPrivate?: boolean;
}

export interface ApproveRequest {
  expiresAt: string | null;
  allowDownload: boolean;
  confirmPrivate?: boolean;
}

export interface FileComment {
  id: string;
  authorId: string | null;
  /** Markdown, at most 8,000 characters. */
  body: string;
  createdAt: string;
  /** The version it was written about. */
  version?: number | null;
  canDelete?: boolean;
}

export type VersionSource = "original" | "agent" | "restore" | (string & {});

export interface FileVersion {
  number: number;
  name: string;
  size: number;
  createdAt: string;
  createdBy: string | null;
  source: VersionSource;
  restoredFrom?: number | null;
  note?: string | null;
  current?: boolean;
  url?: string | null;
  deleted?: { by: string | null; at: string } | null;
  purged?: { by: string | null; at: string; reason: string } | null;
  canRestore?: boolean;
  canDelete?: boolean;
  canUndelete?: boolean;
  canPurge?: boolean;
}

export interface VersionEvent {
  id: string;
  kind: string;
  actorId: string | null;
  version?: number | null;
  at: string;
  reason?: string | null;
}

export interface VersionsAnswer {
  current: number;
  /** False for voice and video messages. */
  canAddVersion: boolean;
  versions: FileVersion[];
  events: VersionEvent[];
}

export interface LinkSettings {
  enabled: boolean;
  defaultDays: number;
  /** The server has its signing key. */
  canSign: boolean;
}

export interface LinkEvent {
  id: string;
  kind: string;
  actorId: string | null;
  fileName?: string | null;
  at: string;
  reason?: string | null;
}

export interface LinksOverview {
  settings: LinkSettings;
  links: PublicLink[];
  events: LinkEvent[];
}

function versionsOf(answer: Partial<VersionsAnswer> | null): VersionsAnswer {
  return {
    current: answer?.current ?? 1,
    canAddVersion: answer?.canAddVersion ?? false,
    versions: Array.isArray(answer?.versions) ? answer.versions : [],
    events: Array.isArray(answer?.events) ? answer.events : [],
  };
}

function overviewOf<T extends Partial<LinksOverview> | null>(answer: T): LinksOverview & T {
  return {
    ...answer,
    settings: answer?.settings ?? { enabled: false, defaultDays: 7, canSign: false },
    links: linksOf(answer),
    events: Array.isArray(answer?.events) ? answer.events : [],
  } as LinksOverview & T;
}

/** The confirmation goes only when given, so the server never reads an unticked box as one. */
function withConfirm<T extends { confirmPrivate?: boolean }>(body: T): T {
  const { confirmPrivate, ...rest } = body;
  return (confirmPrivate ? { ...rest, confirmPrivate: true } : rest) as T;
}

function linksOf(answer: unknown): PublicLink[] {
  if (Array.isArray(answer)) return answer as PublicLink[];
  const links = (answer as { links?: unknown } | null)?.links;
  return Array.isArray(links) ? (links as PublicLink[]) : [];
}

export type PublicLinksClient = ReturnType<typeof publicLinksClient>;

/** Where new versions are uploaded: the main client's server and workspace with the token. */
export type UploadTarget = Partial<Pick<Api, "server" | "workspaceId">>;

export function publicLinksClient(api: Pick<Api, "call"> & UploadTarget, token?: string | null) {
  const call = api.call;
  const message = (id: string) => `/api/messages/${seg(id)}`;
  const link = (id: string) => `/api/public-links/${seg(id)}`;
  const file = (id: string) => `/api/files/${seg(id)}`;
  const version = (id: string, n: number) => `${file(id)}/versions/${seg(String(n))}`;
  const versions = async (request: Promise<Partial<VersionsAnswer> | null>) =>
    versionsOf(await request);
  const settings = "/api/workspace/settings/public-links";
  return {
    // Discussion
    comments: async (fileId: string) => {
      const answer = await call<{ comments?: FileComment[] } | null>(
        "GET",
        `${file(fileId)}/comments`,
      );
      return Array.isArray(answer?.comments) ? answer.comments : [];
    },
    comment: (fileId: string, body: string) =>
      call<FileComment>("POST", `${file(fileId)}/comments`, { body }),
    removeComment: (fileId: string, commentId: string) =>
      call<unknown>("DELETE", `${file(fileId)}/comments/${seg(commentId)}`),

    // Versions: each answers the new versions answer
    versions: (fileId: string) => versions(call("GET", `${file(fileId)}/versions`)),
    /** Uploads `upload` as the version after `baseVersion`; a 409 means another came first. */
    uploadVersion: (
      fileId: string,
      upload: Blob,
      fields: { baseVersion: number; note?: string | null },
      options?: SendFormOptions,
    ) => {
      if (!api.server) return Promise.reject(new Error("This client can't upload files."));
      const form = new FormData();
      form.append("baseVersion", String(fields.baseVersion));
      form.append("note", fields.note ?? "");
      form.append("file", upload, fileDisplayName(upload));
      return versions(
        sendUploadForm<Partial<VersionsAnswer>>(
          { server: api.server, token, workspaceId: api.workspaceId },
          `${file(fileId)}/versions`,
          form,
          options,
        ),
      );
    },
    restore: (fileId: string, n: number, baseVersion: number) =>
      versions(call("POST", `${version(fileId, n)}/restore`, { baseVersion })),
    removeVersion: (fileId: string, n: number) => versions(call("DELETE", version(fileId, n))),
    undeleteVersion: (fileId: string, n: number) =>
      versions(call("POST", `${version(fileId, n)}/undelete`, {})),
    purgeVersion: (fileId: string, n: number, reason: string) =>
      versions(call("POST", `${version(fileId, n)}/purge`, { reason })),

    // File and thread links
    fileLinks: async (fileId: string) =>
      linksOf(await call<unknown>("GET", `${file(fileId)}/public-links`)),
    createFileLink: (fileId: string, body: FileLinkRequest) =>
      call<PublicLink>("POST", `${file(fileId)}/public-links`, withConfirm(body)),
    threadPreview: (rootId: string) =>
      call<ThreadPreview>("GET", `${message(rootId)}/share/preview`),
    threadLinks: async (rootId: string) =>
      linksOf(await call<unknown>("GET", `${message(rootId)}/public-links`)),
    createThreadLink: (rootId: string, body: ThreadLinkRequest) =>
      call<PublicLink>("POST", `${message(rootId)}/public-links`, body),

    // One link: each answers the link
    link: (id: string) => call<PublicLink>("GET", link(id)),
    revoke: (id: string) => call<PublicLink>("POST", `${link(id)}/revoke`, {}),
    regenerate: (id: string) => call<PublicLink>("POST", `${link(id)}/regenerate`, {}),
    decline: (id: string) => call<PublicLink>("POST", `${link(id)}/decline`, {}),
    approve: (id: string, body: ApproveRequest) =>
      call<PublicLink>("POST", `${link(id)}/approve`, withConfirm(body)),

    // The workspace's settings (owners)
    overview: async () => overviewOf(await call<Partial<LinksOverview> | null>("GET", settings)),
    saveSettings: async (fields: { enabled: boolean; defaultDays: number }) =>
      overviewOf(await call<Partial<LinksOverview> | null>("PUT", settings, fields)),
    revokeAll: async () => {
      const answer = await call<(Partial<LinksOverview> & { revoked?: number }) | null>(
        "POST",
        `${settings}/revoke-all`,
        {},
      );
      return { ...overviewOf(answer), revoked: answer?.revoked ?? 0 };
    },
  };
}

/** The links client of the current workspace, able to upload versions. */
export function useLinksClient(): PublicLinksClient {
  const { api, account } = useWorkspace();
  return useMemo(() => publicLinksClient(api, account.token), [api, account.token]);
}
