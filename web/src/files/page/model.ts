// The Files page's choices and texts: what the list asks for, and what the page says.
import { countOf } from "../../lib/dates";
import type { FileRecord } from "../../messages";
import type { FilesQuery } from "../client";

export type ChipId = "all" | "rooms" | "private" | "agents" | "mine";
export type TypeId = "any" | "image" | "video" | "audio" | "document" | "code" | "other";
export type SortId = "newest" | "name" | "size";

export const CHIPS: readonly { id: ChipId; label: string }[] = [
  { id: "all", label: "All" },
  { id: "rooms", label: "In rooms" },
  { id: "private", label: "Private" },
  { id: "agents", label: "From agents" },
  { id: "mine", label: "Mine" },
];

export const TYPES: readonly { value: TypeId; label: string }[] = [
  { value: "any", label: "Any type" },
  { value: "image", label: "Images" },
  { value: "video", label: "Videos" },
  { value: "audio", label: "Audio" },
  { value: "document", label: "PDFs and documents" },
  { value: "code", label: "Code and text" },
  { value: "other", label: "Other" },
];

export const SORTS: readonly { value: SortId; label: string }[] = [
  { value: "newest", label: "Newest" },
  { value: "name", label: "Name" },
  { value: "size", label: "Largest" },
];

export const PAGE_SIZE = 50;
/** The next page loads when the sentinel comes this close to view. */
export const PAGE_MARGIN = 240;
export const SEARCH_DELAY_MS = 250;
/** Quiet after a new file or a removal before the list reloads. */
export const RELOAD_QUIET_MS = 600;

export interface PageFilters {
  chip: ChipId;
  type: TypeId;
  sort: SortId;
  /** The search text as debounced. */
  q: string;
}

export const NO_FILTERS: PageFilters = { chip: "all", type: "any", sort: "newest", q: "" };

/** What the page asks for: the conversation scope wins over the chips. */
export function pageParams(
  filters: PageFilters,
  scope: { roomId: string | null; meId: string | undefined },
): FilesQuery {
  const params: FilesQuery = { limit: PAGE_SIZE };
  const q = filters.q.trim();
  if (q) params.q = q;
  if (scope.roomId) params.roomId = scope.roomId;
  else if (filters.chip === "rooms") params.scope = "rooms";
  else if (filters.chip === "private") params.scope = "private";
  else if (filters.chip === "agents") params.agents = true;
  else if (filters.chip === "mine" && scope.meId) params.uploaderId = scope.meId;
  if (filters.type !== "any") params.type = filters.type;
  if (filters.sort !== "newest") params.sort = filters.sort;
  return params;
}

/** "3 files" in a conversation, "3 files you can open in Atlas" across the workspace. */
export function pageSubtitle(count: number, workspaceName: string | null): string {
  const files = countOf(count, "file");
  return workspaceName === null ? files : `${files} you can open in ${workspaceName}`;
}

export function emptyText(filters: PageFilters, scoped: boolean): string {
  const q = filters.q.trim();
  if (q) return `No files match “${q}”.`;
  const narrowed = scoped || filters.chip !== "all" || filters.type !== "any";
  return narrowed
    ? "Nothing here yet."
    : "Nothing here yet. Files people share in your conversations show up here.";
}

/** The toast after an upload from the page. */
export function sharedToast(files: readonly File[]): string {
  return files.length === 1 ? `${files[0]!.name} is shared` : `${files.length} files are shared`;
}

/** A file still uploading has no message yet. */
export function isSent(file: FileRecord): boolean {
  return typeof file.messageId === "string" && file.messageId !== "";
}

/** Whether a realtime message carries files. */
export function hasAttachments(message: unknown): boolean {
  const files = (message as { attachments?: unknown } | null)?.attachments;
  return Array.isArray(files) && files.length > 0;
}
