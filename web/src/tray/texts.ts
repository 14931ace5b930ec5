// What the tray panel says: headline, this computer's status and the cards' lines.
import { formatWith, toDate } from "../lib/dates";
import type {
  LocalGateway,
  RunsToday,
  Snapshot,
  Todos,
  TrayAgent,
  WaitingItem,
  WorkspaceEntry,
} from "./model";

export const MAX_SHOWN_REQUESTS = 2;
export const MAX_SHOWN_AGENTS = 3;
export const MAX_SHOWN_CONVERSATIONS = 2;
export const MAX_ASK_AGENTS = 8;

export type HeadlineTone = "off" | "needs" | "ok";

/** The word after "Pellmora: " and its tone. */
export function headline(s: Snapshot): { word: string; tone: HeadlineTone } {
  if (s.connection === "offline") return { word: "Offline", tone: "off" };
  const needs = s.waiting + s.mentions + s.todosAttention;
  if (needs > 0) return { word: `Needs you (${needs})`, tone: "needs" };
  if (s.working > 0) {
    return {
      word: s.working === 1 ? "1 agent working" : `${s.working} agents working`,
      tone: "ok",
    };
  }
  return { word: "All good", tone: "ok" };
}

/** "Workspace · host", leaving out whichever is missing. */
export function workspaceLine(s: Snapshot): string {
  return [s.workspaceName, s.serverHost].filter(Boolean).join(" · ");
}

/** The workspaces the switcher offers: every one but the current. */
export function otherWorkspaces(s: Snapshot): WorkspaceEntry[] {
  return s.workspaces.filter((w) => !w.current);
}

export type LineTone = "muted" | "ok" | "warn";

export interface ComputerView {
  heading: string;
  line: string;
  tone: LineTone;
  /** "Claude Code 1.2 · Codex 0.9", or null. */
  versions: string | null;
  setUp: boolean;
  /** Which of pause and resume the card offers, if either. */
  control: "pause" | "resume" | null;
  link: string;
}

/** This computer's card, from the local gateway status (null before the first read). */
export function computerView(local: LocalGateway | null, device: string): ComputerView {
  const connections = local?.connections ?? [];
  const setUp = connections.length > 0;
  const running = local?.running === true;
  const installed = local?.installed === true;
  const manages = local?.managesService !== false;
  const paused = setUp && !installed && !running && manages;
  const canPause = setUp && installed && manages;
  const connected = connections.filter((c) => c.connected);
  const lastError = connections.find((c) => c.lastError)?.lastError ?? null;

  let line: string;
  let tone: LineTone = "muted";
  if (!local) line = "Checking…";
  else if (!local.available) line = "This copy of Pellmora doesn't include the gateway.";
  else if (!setUp) line = "Not set up to run agents.";
  else if (paused) line = "Paused. Requests wait until you resume.";
  else if (running && connected.length > 0) {
    const names = [...new Set(connected.map((c) => c.workspaceName).filter(Boolean))];
    line = `Running · connected to ${names.length ? names.join(", ") : "your server"}`;
    tone = "ok";
  } else if (running) {
    line = `Not responding · ${lastError ?? "can't reach the server"}`;
    tone = "warn";
  } else if (installed) line = "Starting…";
  else line = "Not running";

  const versionParts: string[] = [];
  if (local?.claudeCodeVersion) versionParts.push(`Claude Code ${local.claudeCodeVersion}`);
  if (local?.codexVersion) versionParts.push(`Codex ${local.codexVersion}`);

  return {
    heading: setUp ? `This ${device} runs agents` : `This ${device}`,
    line,
    tone,
    versions: setUp && versionParts.length ? versionParts.join(" · ") : null,
    setUp,
    control: canPause ? "pause" : paused ? "resume" : null,
    link: setUp ? "Computers" : `Use this ${device} for agents`,
  };
}

/** Key of a waiting request while it is being answered. */
export function requestKey(item: WaitingItem): string {
  return `${item.kind}:${item.id}`;
}

export interface RequestsView {
  shown: WaitingItem[];
  /** The text before "Review in Pellmora" ("3 more · " or ""), or null for no link. */
  linkPrefix: string | null;
}

export function requestsView(s: Snapshot): RequestsView {
  const shown = s.waitingItems.slice(0, MAX_SHOWN_REQUESTS);
  const more = s.waiting - shown.length;
  const linked = more > 0 || shown.some((item) => item.conversationId !== null);
  return { shown, linkPrefix: linked ? (more > 0 ? `${more} more · ` : "") : null };
}

/** Time a working agent has been at it: "0:05", "12:34", "1h 5m"; "working" without a start. */
export function elapsedText(startedAt: string | null, now: number): string {
  const start = toDate(startedAt);
  if (!start) return "working";
  const s = Math.max(0, Math.floor((now - start.getTime()) / 1000));
  const m = Math.floor(s / 60);
  if (m >= 60) return `${Math.floor(m / 60)}h ${m % 60}m`;
  return `${m}:${String(s % 60).padStart(2, "0")}`;
}

/** The tooltip of the Agents heading: "2 ready · 1 working · 0 offline". */
export function agentTally(agents: readonly TrayAgent[]): string {
  const count = (status: TrayAgent["status"]) => agents.filter((a) => a.status === status).length;
  return `${count("ready")} ready · ${count("working")} working · ${count("offline")} offline`;
}

/** The trailing text of an agent row. */
export function agentTrail(agent: TrayAgent, now: number): string {
  return agent.status === "working" ? elapsedText(agent.startedAt, now) : agent.status;
}

/** "mention"/"mentions" and the unread part after the bold count. */
export function mentionsRest(s: Snapshot): string {
  return `${s.mentions === 1 ? "mention" : "mentions"} · ${s.unread} unread`;
}

/** "3 done · 1 failed · 2 going", or null when there were no runs. */
export function runsMeta(r: RunsToday): string | null {
  if (r.count <= 0) return null;
  let text = `${r.done} done`;
  if (r.failed > 0) text += ` · ${r.failed} failed`;
  if (r.active > 0) text += ` · ${r.active} going`;
  return text;
}

/** "2 overdue · 1 today · 3 to review", or null when none of them applies. */
export function todosMeta(t: Todos): string | null {
  const parts: string[] = [];
  if (t.overdue > 0) parts.push(`${t.overdue} overdue`);
  if (t.dueToday > 0) parts.push(`${t.dueToday} today`);
  if (t.review > 0) parts.push(`${t.review} to review`);
  return parts.length ? parts.join(" · ") : null;
}

export function todosNeedAttention(t: Todos): boolean {
  return t.overdue > 0 || t.review > 0;
}

const RUN_VERBS = new Map([
  ["failed", "couldn't finish"],
  ["succeeded", "finished"],
  ["declined", "declined"],
]);

/** "Ada couldn't finish in #build". */
export function lastRunHeading(agentName: string, status: string, where: string): string {
  return `${agentName} ${RUN_VERBS.get(status) ?? "stopped"} in ${where}`;
}

/** The finishing time as a local time of day, or "" when it isn't a date. */
export function timeOfRun(at: string | null, locale: string): string {
  const d = toDate(at);
  return d ? formatWith(d, locale, { hour: "numeric", minute: "2-digit" }) : "";
}
