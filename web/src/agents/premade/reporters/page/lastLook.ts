// What one project's row under "Last look" says, from the saved project and its last look.
import type { Project, SnapshotEntry } from "../client";

export interface NotesFileRow {
  file: string;
  pinned: boolean;
  /** " · 2 open · 1 done", or "" */
  counts: string;
}

export interface LookRow {
  name: string;
  /** The branch, when the folder is a repository that has one. */
  branch: string | null;
  /** The look's one-line summary, or its error, or "Not looked at yet.". */
  line: string;
  /** A hint about what the folder holds. */
  hint: string | null;
  skipped: string | null;
  /** When it looked; null when it hasn't. */
  collectedAt: string | null;
  notes: NotesFileRow[];
  excluded: string[];
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function lookRow(project: Project, entry: SnapshotEntry | undefined): LookRow {
  const excluded = [...project.exclude];
  const row: LookRow = {
    name: project.name,
    branch: null,
    line: "Not looked at yet.",
    hint: null,
    skipped: null,
    collectedAt: null,
    notes: [],
    excluded,
  };
  if (!entry) return row;
  row.collectedAt = entry.collectedAt || null;
  const look = entry.snapshot;
  if (!look) return { ...row, line: entry.error || "It couldn't look." };

  const parts: string[] = [];
  const found = look.repos.length + look.quietRepos.length;
  if (look.isRepo) {
    const repo = look.repos[0];
    row.branch = repo?.branch ?? null;
    const latest = repo?.commits[0]?.subject;
    parts.push(latest ? `Latest: ${latest}` : "No commits yet");
    const { staged = 0, modified = 0, untracked = 0 } = repo?.changes ?? {};
    const changed = staged + modified + untracked;
    if (changed > 0) parts.push(`${changed} uncommitted`);
  } else if (found > 0) {
    parts.push(plural(found, "repository inside", "repositories inside"));
    const active = look.repos.slice(0, 3).map((r) => r.path);
    if (active.length) parts.push(`most active: ${active.join(", ")}`);
  } else {
    parts.push("No git repositories in it, or three levels in");
  }
  row.line = parts.join(" · ");
  if (!look.isRepo) {
    row.hint =
      found > 0
        ? "This folder isn't a git repository itself, so it reports on the ones inside, most active first."
        : "Pin the notes files you plan in, so it has something to report on.";
  }
  if (look.skipped.length) row.skipped = `Skipped last time: ${look.skipped.join("; ")}.`;
  // The saved project is newer than the look: a file pinned or excluded since shows as such.
  row.notes = look.notes
    .filter((n) => !project.exclude.includes(n.file))
    .map((n) => ({
      file: n.file,
      pinned: project.notes.includes(n.file),
      counts: (n.open > 0 ? ` · ${n.open} open` : "") + (n.done > 0 ? ` · ${n.done} done` : ""),
    }));
  return row;
}
