// The rules of the history import dialog, kept pure so tests call them directly: which
// computers it offers and in what order, which folder it starts in, what may be picked, and
// every sentence it builds from what was picked and what the server answered.
import { countOf, dayDiff, shortStamp, toDate, type DateInput } from "../../../lib/dates";
import type { Gateway } from "../../../lib/live";
import type { HistoryFolder, HistoryRuntime, HistorySession, ImportResult } from "../types";

/** The most sessions one import takes. */
export const MAX_PICKS = 20;
/** Tool steps shown per preview turn before "and {n} more". */
export const STEPS_SHOWN = 8;

export const LIMIT_TEXT = `That's the most one import takes (${MAX_PICKS}).`;
export const NO_COMPUTER_TEXT =
  "Connect one of your computers to Pellmora first: its Claude Code and Codex sessions are what you import.";
export const CANT_PICK_TITLE = "Imported already, with nothing new since";

// ---- Computers ----

export interface ImportComputer {
  gateway: Gateway;
  /** Why its history can't be read, or null when it can. */
  problem: string | null;
}

/** Whether the computer's gateway says it can list and read its history. */
export function offersHistoryImport(gateway: Gateway): boolean {
  const info = gateway.info as { historyImport?: unknown } | null | undefined;
  return info?.historyImport === true;
}

export function computerProblem(gateway: Gateway): string | null {
  if (gateway.online !== true) {
    return `${gateway.name} is offline. Start Pellmora's gateway there to see its history.`;
  }
  if (!offersHistoryImport(gateway)) {
    return `Update Pellmora's gateway on ${gateway.name} to import its history.`;
  }
  return null;
}

/** The viewer's own computers: the agent's first, then those that can be read, then by name. */
export function importComputers(
  gateways: Iterable<Gateway>,
  viewerId: string | null | undefined,
  agentGatewayId: string | null | undefined,
): ImportComputer[] {
  if (!viewerId) return [];
  const own = [...gateways]
    .filter((g) => g.ownerMemberId === viewerId)
    .map((gateway) => ({ gateway, problem: computerProblem(gateway) }));
  const rank = (c: ImportComputer) => (c.gateway.id === agentGatewayId ? 0 : c.problem ? 2 : 1);
  return own.sort(
    (a, b) => rank(a) - rank(b) || a.gateway.name.localeCompare(b.gateway.name, "en"),
  );
}

export function computerOptionLabel(computer: ImportComputer): string {
  return computer.gateway.online === true
    ? computer.gateway.name
    : `${computer.gateway.name} · offline`;
}

// ---- Folders ----

const segments = (path: string) => path.split(/[\\/]+/).filter(Boolean);

/**
 * The folder the dialog starts in: the one whose path equals or ends with the agent's work
 * folder, compared segment by segment so "~/code/app/" never picks ".../mycode/app"; else the
 * first.
 */
export function preselectedFolder(
  folders: readonly HistoryFolder[],
  workdir: string | null | undefined,
): string | null {
  const wanted = segments((workdir ?? "").trim().replace(/^~/, ""));
  const match =
    wanted.length === 0
      ? undefined
      : folders.find((folder) => {
          const have = segments(folder.path);
          const start = have.length - wanted.length;
          return start >= 0 && wanted.every((part, i) => have[start + i] === part);
        });
  return (match ?? folders[0])?.path ?? null;
}

const HOME = /^(?:\/Users\/[^/]+|\/home\/[^/]+|[A-Za-z]:\\Users\\[^\\]+)(?=$|[\\/])/;

/** The path with the home folder at its start written "~". */
export function homeShort(path: string): string {
  return path.replace(HOME, "~");
}

export function folderName(path: string): string {
  return segments(path).at(-1) ?? path;
}

export function folderCounts(folder: HistoryFolder): string {
  return `${folder.claudeCode} Claude Code · ${folder.codex} Codex`;
}

/** "Today", "Yesterday", else "Mar 3", with the year when it isn't this one. */
export function dayLabel(value: DateInput, now: Date = new Date()): string {
  const at = toDate(value);
  if (!at) return "";
  const diff = dayDiff(at, now);
  if (diff === 0) return "Today";
  if (diff === 1) return "Yesterday";
  return shortStamp(at, now);
}

// ---- Sessions ----

export type RuntimeChip = "all" | HistoryRuntime;

export const RUNTIME_CHIPS: readonly { id: RuntimeChip; label: string }[] = [
  { id: "all", label: "All" },
  { id: "claude-code", label: "Claude Code" },
  { id: "codex", label: "Codex" },
];

export function historyRuntimeLabel(runtime: HistoryRuntime): string {
  return runtime === "codex" ? "Codex" : "Claude Code";
}

export const sessionKey = (s: Pick<HistorySession, "runtime" | "sessionId">) =>
  `${s.runtime}:${s.sessionId}`;

const newTurnsOf = (s: HistorySession) => (s.imported ? Math.max(0, s.newTurns ?? 0) : 0);

/** A session can be picked unless it was imported and has nothing new since. */
export function canPick(s: HistorySession): boolean {
  return !s.imported || newTurnsOf(s) > 0;
}

export function filterSessions(
  sessions: readonly HistorySession[],
  chip: RuntimeChip,
  query: string,
): HistorySession[] {
  const q = query.trim().toLowerCase();
  return sessions.filter((s) => {
    if (chip !== "all" && s.runtime !== chip) return false;
    if (!q) return true;
    const text = `${s.title ?? ""} ${s.firstPrompt ?? ""} ${s.gitBranch ?? ""}`.toLowerCase();
    return text.includes(q);
  });
}

/** A picked session and the folder it was picked in. */
export interface PickedSession {
  session: HistorySession;
  folder: string;
}

/**
 * Picks or unpicks a session. Picking past the limit, or a session that can't be picked, leaves
 * the picks as they were and says it was refused.
 */
export function togglePick(
  picks: readonly PickedSession[],
  session: HistorySession,
  folder: string,
): { picks: PickedSession[]; refused: boolean } {
  const key = sessionKey(session);
  if (picks.some((p) => sessionKey(p.session) === key)) {
    return { picks: picks.filter((p) => sessionKey(p.session) !== key), refused: false };
  }
  if (!canPick(session) || picks.length >= MAX_PICKS) return { picks: [...picks], refused: true };
  return { picks: [...picks, { session, folder }], refused: false };
}

export function pickFootText(count: number, agentName: string): string {
  return count >= MAX_PICKS
    ? LIMIT_TEXT
    : `Only you will see these, in your chat with ${agentName}. Nothing is saved until you review it.`;
}

/** "{n} new turn(s)" for an import with something new, "Imported" for one without. */
export function sessionTag(s: HistorySession): string | null {
  if (!s.imported) return null;
  const fresh = newTurnsOf(s);
  return fresh > 0 ? countOf(fresh, "new turn") : "Imported";
}

export function sessionLine(s: HistorySession, now: Date = new Date()): string {
  return [
    historyRuntimeLabel(s.runtime),
    dayLabel(s.updatedAt ?? s.startedAt, now),
    countOf(s.messages, "message"),
    s.gitBranch ?? "",
  ]
    .filter(Boolean)
    .join(" · ");
}

/** The folder a session was made in, with the home folder written "~". */
export function sessionFolder(s: HistorySession, pickedIn: string): string {
  return homeShort(s.cwd || pickedIn);
}

// ---- Preview ----

export function pickButtonLabel(s: HistorySession, picked: boolean): string {
  if (picked) return "Picked";
  return s.imported && newTurnsOf(s) > 0 ? "Pick to append" : "Pick";
}

export function previewLine(s: HistorySession, pickedIn: string, now: Date = new Date()): string {
  return [
    historyRuntimeLabel(s.runtime),
    sessionFolder(s, pickedIn),
    s.gitBranch ?? "",
    dayLabel(s.updatedAt ?? s.startedAt, now),
  ]
    .filter(Boolean)
    .join(" · ");
}

export function resumeText(
  s: HistorySession,
  preview: { resumable: boolean; resumeNote?: string | null },
  computerName: string,
): string {
  if (!preview.resumable) return preview.resumeNote ?? "";
  const folder = s.cwd ? homeShort(s.cwd) : "its folder";
  return `Continue picks up this ${historyRuntimeLabel(s.runtime)} session on ${computerName}, in ${folder}.`;
}

export function skippedText(skipped: number | null | undefined): string | null {
  if (!skipped || skipped <= 0) return null;
  return `Its first ${countOf(skipped, "turn")} stay on your computer: an import keeps the latest 300.`;
}

export function imagesText(images: number | null | undefined): string | null {
  if (!images || images <= 0) return null;
  return `${images === 1 ? "An image" : `${images} images`} stay on your computer`;
}

/** The steps a turn shows, and how many more it had. */
export function shownSteps(steps: readonly string[] | null | undefined): {
  shown: string[];
  more: number;
} {
  const all = steps ?? [];
  return { shown: all.slice(0, STEPS_SHOWN), more: Math.max(0, all.length - STEPS_SHOWN) };
}

// ---- Review ----

export function reviewHeadline(picks: readonly PickedSession[]): string {
  const head = `Import ${countOf(picks.length, "session")} as past conversations?`;
  const before = picks.filter((p) => p.session.imported).length;
  if (before === 0) return head;
  const who = before === picks.length ? "Each" : String(before);
  return `${head} ${who} imported before gets only its new turns.`;
}

/** What a picked session shows in the review. */
export function reviewLine(p: PickedSession): string {
  const fresh = newTurnsOf(p.session);
  if (fresh > 0) return `Appends ${countOf(fresh, "new turn")}`;
  return [
    historyRuntimeLabel(p.session.runtime),
    sessionFolder(p.session, p.folder),
    countOf(p.session.messages, "message"),
  ].join(" · ");
}

/** The agent's own runtime as the review names it. */
export function agentRuntimeName(runtime: string | null | undefined): string {
  if (runtime === "acp") return "an ACP agent";
  return runtime === "codex" ? "Codex" : "Claude Code";
}

export interface ContinuingContext {
  agentName: string;
  /** The agent's runtime; absent means Claude Code. */
  agentRuntime: string | null | undefined;
  computerName: string;
  /** Whether the sessions come from the computer the agent runs on. */
  agentsComputer: boolean;
}

/**
 * What continuing an imported conversation does: sessions of the agent's own runtime from its own
 * computer pick up the real session; the others start a new session with the conversation as
 * context.
 */
export function continuingTexts(picks: readonly PickedSession[], c: ContinuingContext): string[] {
  const own = c.agentRuntime || "claude-code";
  const real = picks.filter((p) => c.agentsComputer && p.session.runtime === own);
  const others = picks.length - real.length;
  const texts: string[] = [];
  if (real.length > 0) {
    const runtime = historyRuntimeLabel(own as HistoryRuntime);
    texts.push(
      `Continue picks up the real ${runtime} session on ${c.computerName}, in the folder it was made in.`,
    );
  }
  if (others > 0) {
    const where = c.agentsComputer ? "" : " on another computer";
    const which = others === 1 ? "the other session" : `the other ${others}`;
    texts.push(
      `${c.agentName} runs ${agentRuntimeName(own)}${where}, so continuing ${which} starts a new session with the conversation as context.`,
    );
  }
  return texts;
}

export function importButtonLabel(count: number, importing: boolean): string {
  return importing ? "Importing…" : `Import ${countOf(count, "session")}`;
}

// ---- The summary ----

export interface ImportSummary {
  text: string;
  tone: "ok" | "danger";
  /** The first conversation the import changed, opened by "Open". */
  openId: string | null;
}

const NO_REASON = "no reason was given";

export function importSummary(results: readonly ImportResult[]): ImportSummary {
  const count = (status: ImportResult["status"]) =>
    results.filter((r) => r.status === status).length;
  const failed = results.filter((r) => r.status === "failed");
  const firstError = failed.find((r) => r.error)?.error ?? NO_REASON;
  if (results.length > 0 && failed.length === results.length) {
    return { text: `Couldn't import it: ${firstError}`, tone: "danger", openId: null };
  }
  const imported = count("imported");
  const appended = count("appended");
  const parts: string[] = [];
  if (imported > 0) parts.push(`Imported ${countOf(imported, "conversation")}`);
  if (appended > 0) parts.push(`${parts.length ? "a" : "A"}dded new turns to ${appended}`);
  if (parts.length === 0) parts.push("Nothing new to import");
  const tail = failed.length > 0 ? `. ${failed.length} couldn't be: ${firstError}` : ".";
  const changed = results.find(
    (r) => (r.status === "imported" || r.status === "appended") && r.conversationId,
  );
  return { text: parts.join(", ") + tail, tone: "ok", openId: changed?.conversationId ?? null };
}
