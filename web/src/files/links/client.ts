// The public-links client: thread previews and links, and the operations on one link, over the
// main client's transport. Ids are URL-encoded in paths.
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";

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

function linksOf(answer: unknown): PublicLink[] {
  if (Array.isArray(answer)) return answer as PublicLink[];
  const links = (answer as { links?: unknown } | null)?.links;
  return Array.isArray(links) ? (links as PublicLink[]) : [];
}

export type PublicLinksClient = ReturnType<typeof publicLinksClient>;

export function publicLinksClient(api: Pick<Api, "call">) {
  const message = (id: string) => `/api/messages/${seg(id)}`;
  const link = (id: string) => `/api/public-links/${seg(id)}`;
  return {
    threadPreview: (rootId: string) =>
      api.call<ThreadPreview>("GET", `${message(rootId)}/share/preview`),
    threadLinks: async (rootId: string) =>
      linksOf(await api.call<unknown>("GET", `${message(rootId)}/public-links`)),
    createThreadLink: (rootId: string, body: ThreadLinkRequest) =>
      api.call<PublicLink>("POST", `${message(rootId)}/public-links`, body),
    link: (id: string) => api.call<PublicLink>("GET", link(id)),
    revoke: (id: string) => api.call<PublicLink>("POST", `${link(id)}/revoke`, {}),
    regenerate: (id: string) => api.call<PublicLink>("POST", `${link(id)}/regenerate`, {}),
    decline: (id: string) => api.call<PublicLink>("POST", `${link(id)}/decline`, {}),
  };
}
