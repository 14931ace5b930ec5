// What the details panel works out from an event: its kind and number, the facts lines, the
// detail rows, the tabs, the files and their notes, and the log it shows.
import { str } from "../../blocks/parts";
import type { Block } from "../../types";
import { webUrl, type EventInfo, type EventItem, type EventMeta } from "../logic";

const num = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) && value > 0 ? Math.round(value) : 0;

function list(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value)
    ? value.filter((v): v is Record<string, unknown> => !!v && typeof v === "object")
    : [];
}

const plural = (n: number, one: string, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

// ---- The event ----

export type MetaItem = EventMeta;

export interface EventFile {
  path: string;
  status: FileStatus;
  additions: number;
  deletions: number;
  url: string | null;
  /** The diff, when the server sent one or the message carries a diff block for the file. */
  patch: string | null;
}

export type FileStatus = "added" | "modified" | "removed" | "renamed";

export interface EventView extends Omit<EventInfo, "files"> {
  files: EventFile[];
}

export type { EventItem };

export function fileStatus(value: unknown): FileStatus {
  return value === "added" || value === "removed" || value === "renamed" ? value : "modified";
}

/** The event with its files read, each with its diff when the message carries one. */
export function readEvent(info: EventInfo, blocks: readonly Block[] = []): EventView {
  const patches = diffBlocksByFile(blocks);
  return {
    ...info,
    files: list(info.files)
      .filter((f) => str(f.path))
      .map((f) => ({
        path: str(f.path),
        status: fileStatus(f.status),
        additions: num(f.additions),
        deletions: num(f.deletions),
        url: webUrl(f.url),
        patch: patches.get(str(f.path)) ?? null,
      })),
  };
}

function diffBlocksByFile(blocks: readonly Block[]): Map<string, string> {
  const out = new Map<string, string>();
  for (const b of blocks) {
    if (b?.type !== "diff" || !str(b.filename)) continue;
    const diff = Array.isArray(b.diff) ? b.diff.map(str).join("\n") : str(b.diff);
    if (diff) out.set(str(b.filename), diff);
  }
  return out;
}

// ---- Kind and number ----

export interface Kind {
  repository: string;
  /** The kind as the source gives it, without its number ("pull request"); "" when none. */
  kind: string;
  /** "#12", or null. */
  number: string | null;
  /** "Pull request", or "Update" when the source names no kind. */
  name: string;
}

export function kindOf(source: string, title: string): Kind {
  const parts = source.split(" · ");
  const repository = (parts[0] ?? "").trim();
  const rest = parts.slice(1).join(" · ").trim();
  const number = /#(\d+)/.exec(rest)?.[0] ?? /#(\d+)\s*\)?\s*$/.exec(title)?.[0] ?? null;
  const kind = rest.replace(/\s*#\d+/, "").trim();
  const name = kind ? kind.charAt(0).toUpperCase() + kind.slice(1) : "Update";
  return { repository, kind, number: number && number.replace(/[^#\d]/g, ""), name };
}

export const isPullRequest = (source: string) => /pull request/i.test(source);

/** The title without a trailing "#12" (shown beside it instead). */
export function bareTitle(title: string): string {
  return title.replace(/\s*\(?#\d+\)?\s*$/, "").trim() || title;
}

// ---- Meta ----

const ARROW = /^(.+?)\s*(?:→|->)\s*(.+)$/;
const LINE_COUNTS = /^\+(\d+)\s*[−-](\d+)$/;

export interface Branches {
  from: string;
  to: string;
}

/** Branch chips from code meta "from → to". */
export function branchesOf(meta: readonly MetaItem[]): Branches[] {
  return meta.flatMap((m) => {
    const hit = m.code ? ARROW.exec(m.text) : null;
    return hit ? [{ from: hit[1]!.trim(), to: hit[2]!.trim() }] : [];
  });
}

/** The plain meta texts: not code (branches) and not line counts. */
export function plainMeta(meta: readonly MetaItem[]): string[] {
  return meta.filter((m) => !m.code && !LINE_COUNTS.test(m.text.trim())).map((m) => m.text);
}

function metaLineCounts(meta: readonly MetaItem[]): { added: number; removed: number } | null {
  for (const m of meta) {
    const hit = LINE_COUNTS.exec(m.text.trim());
    if (hit) return { added: Number(hit[1]), removed: Number(hit[2]) };
  }
  return null;
}

/** The number of files a meta text "in {n} files" names, or null. */
export function metaFileCount(meta: readonly MetaItem[]): number | null {
  for (const m of meta) {
    const hit = /\bin (\d+) files?\b/i.exec(m.text);
    if (hit) return Number(hit[1]);
  }
  return null;
}

// ---- Facts ----

export interface Fact {
  label: string;
  value: string;
}

export function factsOf(blocks: readonly Block[]): Fact[] {
  return blocks
    .filter((b) => b?.type === "facts")
    .flatMap((b) => list(b.facts))
    .map((f) => ({ label: str(f.label), value: str(f.value) }))
    .filter((f) => f.label);
}

const isReviewFact = (f: Fact) => /^reviews?$/i.test(f.label.trim());
const isCheckFact = (f: Fact) => /^checks?$/i.test(f.label.trim());

export type ReviewState = "Approved" | "Changes requested" | "Waiting";

export interface Reviews {
  approved: string[];
  changes: string[];
  waiting: string[];
}

/** "Ana approved · Bo asked for changes · waiting on Cy, Di" */
export function reviewsOf(facts: readonly Fact[]): Reviews | null {
  const fact = facts.find(isReviewFact);
  if (!fact) return null;
  const out: Reviews = { approved: [], changes: [], waiting: [] };
  for (const part of fact.value.split(" · ").map((p) => p.trim())) {
    let hit: RegExpExecArray | null;
    if ((hit = /^waiting on (.+)$/i.exec(part))) out.waiting.push(...names(hit[1]!));
    else if ((hit = /^(.+?) asked for changes$/i.exec(part))) out.changes.push(hit[1]!);
    else if ((hit = /^(.+?) approved$/i.exec(part))) out.approved.push(hit[1]!);
  }
  return out;
}

function names(text: string): string[] {
  return text
    .split(/,\s*|\s+and\s+/)
    .map((n) => n.trim())
    .filter(Boolean);
}

// ---- Steps ----

export interface Step {
  label: string;
  state: StepState;
  detail: string;
}

export type StepState = "Passed" | "Failed" | "Running" | "Skipped" | "Waiting";

export interface StepGroup {
  title: string;
  steps: Step[];
  failing: number;
  /** Open at first: it has a failure, or at most 6 steps. */
  open: boolean;
  /** The block as sent, for the shared steps view. */
  block: Block;
}

export function stepState(value: unknown): StepState {
  switch (value) {
    case "done":
    case "passed":
    case "success":
      return "Passed";
    case "failed":
    case "failure":
    case "error":
      return "Failed";
    case "running":
    case "in_progress":
      return "Running";
    case "skipped":
      return "Skipped";
    default:
      return "Waiting";
  }
}

/** The steps blocks as groups, failing ones first. */
export function stepGroups(blocks: readonly Block[]): StepGroup[] {
  const groups = blocks
    .filter((b) => b?.type === "steps")
    .map((block) => {
      const steps = list(block.steps).map((s) => ({
        label: str(s.label),
        state: stepState(s.state),
        detail: str(s.detail),
      }));
      const failing = steps.filter((s) => s.state === "Failed").length;
      return {
        title: str(block.title) || "Checks",
        steps,
        failing,
        open: failing > 0 || steps.length <= 6,
        block,
      };
    });
  return [...groups.filter((g) => g.failing > 0), ...groups.filter((g) => g.failing === 0)];
}

export interface ChecksSummary {
  steps: number;
  failing: number;
  passed: boolean;
}

function checksSummary(groups: readonly StepGroup[]): ChecksSummary | null {
  const steps = groups.flatMap((g) => g.steps);
  if (!steps.length) return null;
  const failing = steps.filter((s) => s.state === "Failed").length;
  // "All passed" only once nothing is still running or waiting.
  const passed = failing === 0 && steps.every((s) => s.state === "Passed" || s.state === "Skipped");
  return { steps: steps.length, failing, passed };
}

// ---- Summary ----

export interface FactsLines {
  state: string | null;
  lines: string[];
}

export interface DetailsInput {
  event: EventView;
  kind: Kind;
  facts: readonly Fact[];
  groups: readonly StepGroup[];
  files: readonly EventFile[];
}

export function summaryLines({ event, facts, groups }: DetailsInput): FactsLines {
  const status = event.status?.label.toLowerCase() ?? "";
  const into = branchesOf(event.meta)[0]?.to;
  const state = status.startsWith("merged")
    ? into
      ? `Merged into ${into}`
      : "Merged"
    : isPullRequest(event.source) && status.startsWith("closed")
      ? "Closed without merging"
      : null;
  const lines: string[] = [];
  const reviews = reviewsOf(facts);
  if (reviews) {
    if (reviews.approved.length) lines.push(plural(reviews.approved.length, "approval"));
    for (const name of reviews.changes) lines.push(`${name} asked for changes`);
    if (reviews.waiting.length) lines.push(`Waiting on ${reviews.waiting.join(", ")}`);
  }
  const checks = checksSummary(groups);
  const checkFact = facts.find(isCheckFact);
  if (checks?.failing) lines.push(`${plural(checks.failing, "failing check")}`);
  else if (checks?.passed) lines.push(`All ${checks.steps} checks passed`);
  else if (checkFact) lines.push(`Checks: ${checkFact.value}`);
  return { state, lines };
}

export type DetailRow =
  | { label: string; text: string }
  | { label: string; text: string; tab: "files" | "checks"; extra?: string };

/** The "Details" rows, in their order; `remaining` are the facts not read into lines. */
export function detailRows(input: DetailsInput): { rows: DetailRow[]; remaining: Fact[] } {
  const { event, kind, facts, groups, files } = input;
  const rows: DetailRow[] = [];
  const plain = plainMeta(event.meta);
  const used = new Set<string>();
  const take = (re: RegExp): string | null => {
    for (const text of plain) {
      const hit = re.exec(text.trim());
      if (hit) {
        used.add(text);
        return hit[1]!.trim();
      }
    }
    return null;
  };
  const author = take(/^by (.+)$/i);
  if (author) rows.push({ label: "Author", text: author });
  const pushed = /pushed (\d+)\b.*?\bcommits? to (.+)$/i.exec(event.title);
  if (pushed) {
    rows.push({ label: "Branch", text: pushed[2]!.replace(/`/g, "").trim() });
    rows.push({ label: "Commits", text: pushed[1]! });
  }
  const assignees = take(/^assigned to (.+)$/i);
  if (assignees) rows.push({ label: "Assignees", text: assignees });
  const branches = branchesOf(event.meta);
  if (branches.length)
    rows.push({ label: "Branches", text: branches.map((b) => `${b.to} ← ${b.from}`).join(", ") });
  const counted = take(/^in (\d+) files?$/i);
  const sums = files.length
    ? {
        added: files.reduce((n, f) => n + f.additions, 0),
        removed: files.reduce((n, f) => n + f.deletions, 0),
      }
    : metaLineCounts(event.meta);
  const fileCount = files.length || (counted ? Number(counted) : 0);
  if (sums || fileCount) {
    rows.push({
      label: "Changes",
      text: sums ? `+${sums.added} −${sums.removed}` : "",
      tab: "files",
      extra: fileCount ? plural(fileCount, "file") : undefined,
    });
  }
  const checks = checksSummary(groups);
  const checkFact = facts.find(isCheckFact);
  if (checks?.failing)
    rows.push({ label: "Checks", text: `${checks.failing} failing`, tab: "checks" });
  else if (checks?.passed)
    rows.push({ label: "Checks", text: `All ${checks.steps} passed`, tab: "checks" });
  else if (checkFact) rows.push({ label: "Checks", text: checkFact.value });
  const labels = plain
    .filter((t) => !used.has(t))
    .flatMap((t) => t.split(","))
    .map((t) => t.trim())
    .filter(Boolean)
    .slice(0, 12);
  if (labels.length) rows.push({ label: "Labels", text: labels.join(", ") });
  if (kind.repository) rows.push({ label: "Repository", text: kind.repository });
  const remaining = facts.filter((f) => !isReviewFact(f) && !isCheckFact(f));
  return { rows, remaining };
}

/** The reviewers with their state, from the reviews fact. */
export function reviewers(facts: readonly Fact[]): { name: string; state: ReviewState }[] {
  const r = reviewsOf(facts);
  if (!r) return [];
  return [
    ...r.approved.map((name) => ({ name, state: "Approved" as const })),
    ...r.changes.map((name) => ({ name, state: "Changes requested" as const })),
    ...r.waiting.map((name) => ({ name, state: "Waiting" as const })),
  ];
}

/** "Commits" for commit events and titles about commits, else "Notes". */
export function itemsHeading(event: EventView): string {
  return event.icon === "commit" || /\bcommits?\b/i.test(event.title) ? "Commits" : "Notes";
}

// ---- Tabs ----

export type TabId = "summary" | "checks" | "files";

export interface Tab {
  id: TabId;
  name: string;
  count: string | null;
}

export function tabsOf(input: {
  kind: Kind;
  groups: readonly StepGroup[];
  files: readonly EventFile[];
  meta: readonly MetaItem[];
  pull: boolean;
}): Tab[] {
  const { kind, groups, files, meta, pull } = input;
  const tabs: Tab[] = [{ id: "summary", name: "Summary", count: null }];
  if (groups.length) {
    const jobs = kind.kind.toLowerCase() === "actions" || /\b(run|ci)\b/i.test(kind.name);
    const failing = groups.reduce((n, g) => n + g.failing, 0);
    const count = failing
      ? `${failing} failing`
      : String(groups.length > 1 ? groups.length : groups[0]!.steps.length);
    tabs.push({ id: "checks", name: jobs ? "Jobs" : "Checks", count });
  }
  if (files.length || pull) {
    const n = files.length || metaFileCount(meta);
    tabs.push({ id: "files", name: "Files", count: n ? String(n) : null });
  }
  return tabs;
}

// ---- Files ----

export interface PullFile {
  filename?: unknown;
  status?: unknown;
  additions?: unknown;
  deletions?: unknown;
  blob_url?: unknown;
  patch?: unknown;
}

export interface PullDetails {
  description: string;
  files: EventFile[] | null;
  truncated: boolean;
}

/** The server's answer about a pull request; `files` is null when it sent no list. */
export function readPull(raw: unknown): PullDetails {
  const o = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  return {
    description: str(o.description),
    files: Array.isArray(o.files)
      ? list(o.files)
          .filter((f) => str(f.filename))
          .map((f) => ({
            path: str(f.filename),
            status: fileStatus(f.status),
            additions: num(f.additions),
            deletions: num(f.deletions),
            url: webUrl(f.blob_url),
            patch: str(f.patch) || null,
          }))
      : null,
    truncated: o.truncated === true,
  };
}

export function splitPath(path: string): { folder: string; name: string } {
  const at = path.lastIndexOf("/");
  return at < 0
    ? { folder: "", name: path }
    : { folder: path.slice(0, at + 1), name: path.slice(at + 1) };
}

export function filesSummary(files: readonly EventFile[]): string {
  const a = files.reduce((n, f) => n + f.additions, 0);
  const d = files.reduce((n, f) => n + f.deletions, 0);
  return `${plural(files.length, "file")} · +${a} −${d}`;
}

export type Service = "GitHub" | "Bitbucket";

export function serviceOf(botKind: string | undefined): Service | null {
  return botKind === "github" ? "GitHub" : botKind === "bitbucket" ? "Bitbucket" : null;
}

/** Where the foot says changes happen. */
export function changesHappenOn(service: Service | null, repository: string): string {
  return service ?? (repository.includes("/") ? "GitHub" : "the source");
}

export interface FileNotesInput {
  service: Service;
  reading: boolean;
  /** The read failed with this message. */
  failure: string | null;
  /** The server's answer, when read. */
  pull: PullDetails | null;
  files: readonly EventFile[];
  /** Files the source names ("in 12 files"), when none are listed. */
  named: number | null;
  url: string | null;
}

export interface FileNotes {
  notes: string[];
  /** With no files: the heading and the link to the files on the service. */
  empty: { heading: string; text: string; link: { label: string; url: string } | null } | null;
}

export function fileNotes(i: FileNotesInput): FileNotes {
  const notes: string[] = [];
  if (i.reading) notes.push(`Reading the changed files from ${i.service}…`);
  if (i.pull?.truncated && i.pull.files?.length) {
    notes.push(
      `${i.service} lists the first ${i.pull.files.length} files here: open it on ${i.service} for the rest.`,
    );
  }
  if (i.files.length) {
    const withDiff = i.files.filter((f) => f.patch).length;
    if (withDiff === 0)
      notes.push(`This server doesn't send diffs yet: each file opens on ${i.service}.`);
    else if (withDiff < i.files.length)
      notes.push(`Some files have no diff here (too long, or binary): they open on ${i.service}.`);
    return { notes, empty: null };
  }
  if (i.reading) return { notes, empty: null };
  const heading = i.named ? `${plural(i.named, "changed file")}` : "Changed files";
  const text = i.failure
    ? `${i.service} didn't send them: ${i.failure}`
    : "This workspace's server doesn't send a pull request's files yet. Once it's updated, each file and its diff shows here.";
  const base = i.url?.replace(/\/+$/, "");
  const link = base
    ? {
        label: `See the files on ${i.service}`,
        url: `${base}${i.service === "Bitbucket" ? "/diff" : "/files"}`,
      }
    : null;
  return { notes, empty: { heading, text, link } };
}

/** The first 5 files with diffs start open. */
export function initiallyOpen(files: readonly EventFile[]): Set<string> {
  return new Set(
    files
      .filter((f) => f.patch)
      .slice(0, 5)
      .map((f) => f.path),
  );
}

// ---- Log ----

export interface LogLine {
  n: number;
  text: string;
  marked: boolean;
}

export const LOG_KEEP = 200;

const LOG_MARK = /error|fail|✗|✕|expected|received/i;

/** The last 200 lines, numbered from their place in the whole log. */
export function logLines(log: string): LogLine[] {
  if (!log) return [];
  const all = log.replace(/\n$/, "").split("\n");
  const start = Math.max(0, all.length - LOG_KEEP);
  return all
    .slice(start)
    .map((text, i) => ({ n: start + i + 1, text, marked: LOG_MARK.test(text) }));
}
