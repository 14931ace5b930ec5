// The finder's choices and texts: categories, whose files, sort, the row's line, the selection.
import { MONTHS } from "../../lib/dates";
import type { FileRecord } from "../../messages";
import type { FilesQuery } from "../client";

export type CategoryId =
  | "all"
  | "image"
  | "pdf"
  | "document"
  | "spreadsheet"
  | "presentation"
  | "video"
  | "audio"
  | "code"
  | "archive"
  | "other";

export const CATEGORIES: readonly { id: CategoryId; label: string; noun: string }[] = [
  { id: "all", label: "All files", noun: "files" },
  { id: "image", label: "Images", noun: "images" },
  { id: "pdf", label: "PDFs", noun: "PDFs" },
  { id: "document", label: "Documents", noun: "documents" },
  { id: "spreadsheet", label: "Spreadsheets", noun: "spreadsheets" },
  { id: "presentation", label: "Presentations", noun: "presentations" },
  { id: "video", label: "Video", noun: "videos" },
  { id: "audio", label: "Audio and clips", noun: "audio or clips" },
  { id: "code", label: "Code", noun: "code files" },
  { id: "archive", label: "Archives", noun: "archives" },
  { id: "other", label: "Other", noun: "other files" },
];

export type WhoseId = "all" | "others" | "me";

export const WHOSE: readonly { id: WhoseId; label: string }[] = [
  { id: "all", label: "All" },
  { id: "others", label: "Shared with you" },
  { id: "me", label: "Created by you" },
];

export type FinderSort = "viewed" | "shared" | "name" | "size";

export const FINDER_SORTS: readonly { value: FinderSort; label: string }[] = [
  { value: "viewed", label: "Recently viewed" },
  { value: "shared", label: "Recently shared" },
  { value: "name", label: "Name" },
  { value: "size", label: "Size" },
];

export const FINDER_PAGE = 40;
export const FINDER_MARGIN = 200;
export const FINDER_SEARCH_MS = 200;

export interface FinderFilters {
  category: CategoryId;
  whose: WhoseId;
  sort: FinderSort;
  q: string;
}

export function finderParams(f: FinderFilters): FilesQuery {
  const params: FilesQuery = { limit: FINDER_PAGE };
  const q = f.q.trim();
  if (q) params.q = q;
  if (f.category !== "all") params.category = f.category;
  if (f.whose !== "all") params.owner = f.whose;
  // "Recently shared" is the list's own order: newest first.
  if (f.sort !== "shared") params.sort = f.sort;
  return params;
}

export interface CategoryEntry {
  id: CategoryId;
  label: string;
  count: number;
}

/** "All files" with the sum, then each category that has files or is the chosen one. */
export function categoryEntries(
  counts: Record<string, number> | undefined,
  chosen: CategoryId,
): CategoryEntry[] {
  const count = (id: string) => {
    const n = counts?.[id];
    return typeof n === "number" && Number.isFinite(n) && n > 0 ? n : 0;
  };
  const rest = CATEGORIES.slice(1).map((c) => ({ id: c.id, label: c.label, count: count(c.id) }));
  const sum = rest.reduce((total, c) => total + c.count, 0);
  return [
    { id: "all", label: "All files", count: sum },
    ...rest.filter((c) => c.count > 0 || c.id === chosen),
  ];
}

export function finderEmptyText(f: FinderFilters): string {
  const q = f.q.trim();
  if (q) return `No files match “${q}”.`;
  if (f.category !== "all") {
    const noun = CATEGORIES.find((c) => c.id === f.category)?.noun ?? "files";
    const whose = f.whose === "me" ? "from you" : f.whose === "others" ? "shared with you" : "yet";
    return `No ${noun} ${whose}.`;
  }
  if (f.whose === "me") return "You haven't shared any files yet.";
  if (f.whose === "others") return "Nobody has shared files with you yet.";
  return "No files yet. Upload one from your computer.";
}

/** "3 June", with the year when it isn't this year's. */
export function dayMonth(value: unknown, now: Date): string {
  const d = typeof value === "string" || typeof value === "number" ? new Date(value) : null;
  if (!d || Number.isNaN(d.getTime())) return "";
  const year = d.getFullYear() === now.getFullYear() ? "" : ` ${d.getFullYear()}`;
  return `${d.getDate()} ${MONTHS[d.getMonth()]}${year}`;
}

/** "Ana · Last viewed on 3 June" or "Ana · Shared on 3 June in #design". */
export function rowLine(file: FileRecord, who: string, where: string, now: Date): string {
  const viewed = dayMonth(file.viewedAt, now);
  if (viewed) return `${who} · Last viewed on ${viewed}`;
  const shared = dayMonth(file.createdAt, now);
  const on = shared ? ` on ${shared}` : "";
  return `${who} · Shared${on}${where ? ` in ${where}` : ""}`;
}

export const limitText = (max: number) => `That's the most one message can take (${max}).`;

/**
 * The selection after toggling a file: taken off when chosen, else added unless the selection
 * is full; `full` says the file was refused for that.
 */
export function toggleChoice(
  chosen: readonly FileRecord[],
  file: FileRecord,
  max: number,
): { chosen: FileRecord[]; full: boolean } {
  if (chosen.some((f) => f.id === file.id)) {
    return { chosen: chosen.filter((f) => f.id !== file.id), full: false };
  }
  if (chosen.length >= max) return { chosen: [...chosen], full: true };
  return { chosen: [...chosen, file], full: false };
}
