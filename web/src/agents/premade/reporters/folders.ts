// The folders a reporter reads: the rows being edited, and the check that turns them into
// projects.
import type { Project, ProjectFields } from "./client";

/** A folder as the editor holds it. */
export interface FolderRow {
  key: string;
  name: string;
  path: string;
  /** File names separated by commas. */
  notes: string;
  /** Kept from the saved project; not edited here. */
  exclude: string[];
}

export const MAX_FOLDERS = 10;

export const FOLDER_PROBLEMS = {
  none: "Pick at least one folder.",
  path: "Give each folder's full path, like ~/code/hollin-api.",
  name: "Give each folder its own name.",
  notes: "Notes files are inside their folder: TODO.md, docs/STATUS.md.",
} as const;

let keys = 0;
const nextKey = () => `folder-${++keys}`;

export function emptyRow(notes = ""): FolderRow {
  return { key: nextKey(), name: "", path: "", notes, exclude: [] };
}

/** The editing form of saved projects. */
export function projectRows(projects: readonly Project[]): FolderRow[] {
  return projects.map((p) => ({
    key: nextKey(),
    name: p.name,
    path: p.path,
    notes: p.notes.join(", "),
    exclude: [...p.exclude],
  }));
}

/** The folder's own name in a path: "~/code/api/" gives "api", "C:\code\api" gives "api". */
export function lastSegment(path: string): string {
  const plain = path.trim().replace(/[/\\]+$/, "");
  return plain.slice(Math.max(plain.lastIndexOf("/"), plain.lastIndexOf("\\")) + 1);
}

/** A new path; the name follows it unless it was typed to say something else. */
export function withPath(row: FolderRow, path: string): FolderRow {
  const name = row.name.trim();
  const typed = name !== "" && name !== lastSegment(row.path);
  return { ...row, path, name: typed ? row.name : lastSegment(path) };
}

// Home ("~/", "~\"), the root, or a drive ("C:\", "C:/").
const FULL_PATH = /^(~[/\\]|\/|[A-Za-z]:[/\\])/;
// A notes file from the root, the home folder or a drive is outside the folder.
const OUTSIDE = /^([/\\~]|[A-Za-z]:)/;

const notesOf = (text: string) =>
  text
    .split(",")
    .map((n) => n.trim())
    .filter(Boolean);

/** The projects the rows give, and the first problem with them. */
export function checkFolders(rows: readonly FolderRow[]): {
  projects: ProjectFields[];
  problem: string | null;
} {
  const projects = rows
    .filter((r) => r.path.trim() !== "")
    .map((r) => ({
      name: r.name.trim() || lastSegment(r.path),
      path: r.path.trim(),
      notes: notesOf(r.notes),
      exclude: r.exclude,
    }));
  return { projects, problem: problemOf(projects) };
}

function problemOf(projects: readonly ProjectFields[]): string | null {
  if (projects.length === 0) return FOLDER_PROBLEMS.none;
  if (projects.some((p) => !FULL_PATH.test(p.path))) return FOLDER_PROBLEMS.path;
  const names = new Set(projects.map((p) => p.name.toLowerCase()));
  if (names.size < projects.length) return FOLDER_PROBLEMS.name;
  const outside = (file: string) => OUTSIDE.test(file) || file.split(/[/\\]/).includes("..");
  if (projects.some((p) => p.notes.some(outside))) return FOLDER_PROBLEMS.notes;
  return null;
}

/** Whether two lists of projects say the same, in order. */
export function sameProjects(a: readonly ProjectFields[], b: readonly ProjectFields[]): boolean {
  const plain = (list: readonly ProjectFields[]) =>
    JSON.stringify(list.map((p) => [p.name, p.path, p.notes, p.exclude]));
  return plain(a) === plain(b);
}
