// What a directory card and the "Make your own" dialog say.
import type { DirectoryEntry, MissingItem } from "../clients/configs";

const TEAMMATES_LINES: Record<string, string> = {
  restricted: "teammates' requests run without its owner's setup",
  isolated: "teammates' requests run isolated",
  owner_environment: "teammates' requests use its owner's own setup",
};

/** Up to three examples: the request between curly quotes, then what it hands back. */
export function exampleLines(entry: Pick<DirectoryEntry, "examples">): string[] {
  return entry.examples
    .filter((e) => e.request.trim())
    .slice(0, 3)
    .map((e) => {
      const outcome = e.outcome.trim();
      return `“${e.request.trim()}”${outcome ? ` → ${outcome}` : ""}`;
    });
}

/** The card's facts, in order: online, where, how teammates run, approval, projects, latest. */
export function cardFacts(entry: DirectoryEntry): string[] {
  const facts = [entry.online ? "Online" : "Offline"];
  if (entry.runsOn) facts.push(`Runs on ${entry.runsOn}`);
  const teammates = entry.teammatesRun && TEAMMATES_LINES[entry.teammatesRun];
  if (teammates) facts.push(teammates);
  if (entry.requiresApproval) facts.push("its owner approves your requests first");
  const projects = entry.projects.map((p) => p.name).filter(Boolean);
  if (projects.length) facts.push(`In ${projects.join(", ")}`);
  if (entry.latestVersion?.summary.trim()) {
    facts.push(`Latest: ${entry.latestVersion.summary.trim()}`);
  }
  return facts;
}

/** The name a copy starts with. */
export const copyName = (name: string) => `My ${name.trim()}`;

export interface ComputerChoice {
  id: string;
  name: string;
  online?: boolean;
}

/** "Runs on": the viewer's computers, then choosing later. */
export function runsOnOptions(computers: readonly ComputerChoice[]) {
  return [
    ...computers.map((g) => ({
      value: g.id,
      label: g.online === true ? g.name : `${g.name} (offline)`,
    })),
    { value: "", label: computers.length ? "Choose later" : "No computer yet: choose later" },
  ];
}

export const COPIED_LEAD = (version: number) =>
  `From version ${version}: its instructions, examples, abilities, tools, skills and model. It runs on your computer, with your login, and starts private. None of its owner's keys, MCP servers, memories, sessions, folder or permissions come with it.`;

/** The toast after copying. */
export function copiedText(agent: string, missing: readonly MissingItem[]): string {
  return missing.length
    ? `${agent} is yours. A few things are left to set up.`
    : `${agent} is yours.`;
}
