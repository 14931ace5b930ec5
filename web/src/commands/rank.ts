// Which commands the slash menu offers for what was typed, in what order; and help's groups.
import { GROUP_LABELS, GROUP_ORDER } from "./names";
import type { CommandContext, CommandGroup, CommandRecord } from "./types";

export interface MenuEntry {
  command: CommandRecord;
  rank: number;
  /** Why it can't run here; null when it can. */
  reason: string | null;
}

/** True, false or a sentence: where the command stands in this place. */
export function availabilityOf(command: CommandRecord, context: CommandContext): boolean | string {
  if (command.places && !command.places.includes(context.place)) return false;
  return command.available ? command.available(context) : true;
}

function matchRank(command: CommandRecord, query: string): number | null {
  if (command.name === query || command.aliases.includes(query)) return 0;
  if (command.name.startsWith(query)) return 1;
  if (command.aliases.some((a) => a.startsWith(query))) return 2;
  if (command.name.includes(query)) return 3;
  const words = command.description.toLowerCase().split(/[^\p{L}\p{N}'-]+/u);
  if (words.some((w) => w && w.startsWith(query))) return 4;
  return null;
}

const byName = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** The menu's entries for the query (what follows "/"), best first. */
export function menuEntries(
  commands: readonly CommandRecord[],
  query: string,
  context: CommandContext,
): MenuEntry[] {
  const q = query.trim().toLowerCase();
  const ranked: (MenuEntry & { index: number })[] = [];
  commands.forEach((command, index) => {
    const availability = availabilityOf(command, context);
    if (availability === false) return;
    const rank = q ? matchRank(command, q) : 10 + GROUP_ORDER.indexOf(command.group);
    if (rank === null) return;
    const reason = typeof availability === "string" ? availability : null;
    ranked.push({ command, rank: rank + (reason ? 20 : 0), reason, index });
  });
  ranked.sort(
    (a, b) =>
      a.rank - b.rank || (q ? byName(a.command.name, b.command.name) : 0) || a.index - b.index,
  );
  return ranked.map(({ command, rank, reason }) => ({ command, rank, reason }));
}

export interface HelpGroup {
  group: CommandGroup;
  label: string;
  commands: CommandRecord[];
}

/** Help's list: the commands of this place by group, names containing the query. */
export function helpGroups(
  commands: readonly CommandRecord[],
  query: string,
  context: CommandContext,
): HelpGroup[] {
  const q = query.trim().replace(/^\//, "").toLowerCase();
  const here = commands.filter((c) => c.name.includes(q) && availabilityOf(c, context) !== false);
  return GROUP_ORDER.map((group) => ({
    group,
    label: GROUP_LABELS[group],
    commands: here.filter((c) => c.group === group),
  })).filter((g) => g.commands.length > 0);
}
