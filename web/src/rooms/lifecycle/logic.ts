// The rules of archiving, moving and deleting a room that the dialogs show and check.
import type { DirectoryEntry } from "../../lib/accounts/directory";
import type { WorkspaceSummary } from "../../lib/api/types";
import { nameList } from "../../lib/dates";

/** Delete asks for the room's name: with or without one leading "#", after trimming, same case. */
export function deleteNameMatches(typed: string, name: string): boolean {
  const t = typed.trim();
  return !!name && (t === name || t === `#${name}`);
}

/** Where a room can move: the other workspaces of the same server, as the directory knows them. */
export function moveTargets(
  directory: readonly DirectoryEntry[],
  server: string,
  currentWorkspaceId: string | null | undefined,
): WorkspaceSummary[] {
  const entry = directory.find((e) => e.account.server === server);
  return (entry?.workspaces ?? []).filter((w) => w.id !== currentWorkspaceId);
}

export interface MoveResult {
  room: { id: string; name: string };
  workspaceName: string;
  messages: number;
  formerAuthors: number;
  originalArchived: boolean;
  skipped: {
    agents?: string[];
    runs?: number;
    automations?: number;
    apps?: number;
    polls?: number;
    voiceCalls?: number;
    scheduledMessages?: number;
    savedMessages?: number;
  };
}

const number = new Intl.NumberFormat("en-US");

/** "1 message", "1,204 messages". */
export function counted(n: number, word: string, plural = `${word}s`): string {
  return `${number.format(n)} ${n === 1 ? word : plural}`;
}

/** The sentences of the result screen, in order; the agent and skipped lines only when they apply. */
export function moveResultLines(result: MoveResult): string[] {
  const ws = result.workspaceName;
  const lines: string[] = [];
  let moved = `Moved ${counted(result.messages, "message")}.`;
  if (result.formerAuthors === 1) {
    moved += ` 1 author isn't in ${ws} and shows as a former member.`;
  } else if (result.formerAuthors > 1) {
    moved += ` ${number.format(result.formerAuthors)} authors aren't in ${ws} and show as former members.`;
  }
  lines.push(moved);
  lines.push(
    `It is #${result.room.name} there${
      result.originalArchived
        ? ", and the original is archived here"
        : ", and the original is untouched"
    }.`,
  );
  const s = result.skipped ?? {};
  const agents = (s.agents ?? []).filter(Boolean);
  if (agents.length) lines.push(`Agents stay where they are: ${nameList(agents)}.`);
  const skipped = [
    [s.runs, (n: number) => counted(n, "agent run")],
    [s.automations, (n: number) => counted(n, "automation")],
    [s.apps, (n: number) => counted(n, "app")],
    [s.polls, (n: number) => `the votes on ${counted(n, "poll")}`],
    [s.voiceCalls, (n: number) => counted(n, "voice call")],
    [s.scheduledMessages, (n: number) => counted(n, "scheduled message")],
    [s.savedMessages, (n: number) => counted(n, "saved message")],
  ] as const;
  const list = skipped.flatMap(([n, say]) => (n && n > 0 ? [say(n)] : []));
  if (list.length) lines.push(`Not moved: ${nameList(list)}.`);
  return lines;
}
