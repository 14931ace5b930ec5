// The workspace's own commands (custom, relays', skills) merged after the built-ins, with
// what each says in the menu and what running it does.
import { plainExcerpt } from "../lib/markdown";
import { firstName, type Member } from "../lib/live";
import { COMMAND_NAME, RESERVED_NAMES } from "./names";
import { joinTokens, takeMention, tokenize } from "./tokens";
import type {
  Catalogue,
  CommandContext,
  CommandEnvironment,
  CommandRecord,
  Outcome,
  RunnerDeps,
} from "./types";

/** What merging needs to know about people and agents. */
export interface MergeLookups {
  member(id: string | null | undefined): Member | undefined;
  canUseAgent(agentId: string): boolean;
  meId: string | null;
}

interface TextValue {
  text: string;
}

interface SkillValue {
  agentId: string;
  text: string;
}

const cut = (text: string, most: number) => Array.from(text).slice(0, most).join("");

const loose = <T>(record: CommandRecord<T>) => record as unknown as CommandRecord;

/** Where a preview says the post goes. */
const whereOf = (runner: RunnerDeps) => (runner.context.inThread ? "this thread" : runner.title);

/** "@scout " before the command, except in an agent chat where the agent is implied. */
function addressed(runner: RunnerDeps, agent: Member | undefined): string {
  return runner.context.place !== "agent" && agent?.handle ? `@${agent.handle} ` : "";
}

function customCommand(
  entry: Catalogue["custom"][number],
  lookups: MergeLookups,
): CommandRecord<TextValue> {
  const agent = lookups.member(entry.agentId);
  const agentName = agent?.displayName || "an agent";
  const described = (entry.description ?? "").trim() || `Runs ${agentName}`;
  return {
    name: entry.name,
    aliases: [],
    group: "agents",
    description: cut(described + (entry.requiresApproval ? " · needs approval" : ""), 140),
    args: [{ name: "text", optional: true }],
    examples: [],
    icon: "agent",
    agentRun: true,
    source: "custom",
    read: (args) => ({ ok: true, value: { text: args.trim() } }),
    run: ({ text }, runner) => {
      const ownerId = agent?.agent?.ownerMemberId ?? null;
      const approver =
        entry.requiresApproval && ownerId !== lookups.meId
          ? ` ${firstName(lookups.member(ownerId)?.displayName)} approves it first.`
          : "";
      return {
        kind: "preview",
        where: whereOf(runner),
        body: `${addressed(runner, agent)}/${entry.name} ${text}`.trimEnd(),
        note: `Runs ${agentName} with the workspace's /${entry.name} instructions.${approver}`,
        action: "Run",
        confirm: async () => {
          await runner.commands.custom(entry.id, {
            roomId: runner.context.roomId,
            parentId: runner.context.threadRootId,
            text,
          });
          return { kind: "done" };
        },
      };
    },
  };
}

function relayCommand(entry: Catalogue["relays"][number]): CommandRecord<TextValue> {
  const argName =
    (entry.usage ?? "")
      .trim()
      .replace(/^\[(.*)\]$/, "$1")
      .trim() || "text";
  return {
    name: entry.name,
    aliases: [],
    group: "workspace",
    description: cut(
      `${(entry.description ?? "").trim() || `Asks ${entry.relayName}`} · ${entry.relayName}`,
      140,
    ),
    args: [{ name: argName, optional: true }],
    examples: [],
    icon: "agent",
    agentRun: true,
    places: ["room"],
    source: "relay",
    available: (context: CommandContext) =>
      (entry.roomIds ?? []).includes(context.roomId) ||
      `${entry.relayName} isn't in this room. A workspace owner adds it in Settings › Workspace › Relays.`,
    read: (args) => ({ ok: true, value: { text: args.trim() } }),
    run: async ({ text }, runner): Promise<Outcome> => {
      const answer = await runner.commands.relayCommand(entry.id, {
        roomId: runner.context.roomId,
        threadId: runner.context.threadRootId,
        text,
      });
      // A private answer is for this user only: shown as plain text, never as HTML.
      const said = answer?.private && typeof answer.text === "string" ? answer.text : "";
      const excerpt = cut(plainExcerpt(said), 300);
      if (excerpt) runner.toast(excerpt);
      return { kind: "done" };
    },
  };
}

function skillCommand(
  name: string,
  entry: Catalogue["skills"][number],
  lookups: MergeLookups,
): CommandRecord<SkillValue> {
  const skill = entry.name;
  const agentIds = entry.agentIds ?? [];
  const usable = agentIds.filter((id) => lookups.canUseAgent(id));
  const handleOf = (id: string) => lookups.member(id)?.handle ?? "";
  const handles = usable.map(handleOf).filter(Boolean);
  const listed = handles.map((h) => `@${h}`).join(", ");
  const described = (entry.description || `Use the ${skill} skill`).replace(/\s+/g, " ").trim();

  const read = (args: string, env: CommandEnvironment) => {
    const taken = takeMention(tokenize(args), env);
    if (!taken.ok) return taken;
    const text = joinTokens(taken.rest);
    const named = taken.member;
    if (named) {
      if (!agentIds.includes(named.id)) {
        return {
          ok: false as const,
          error: `@${named.handle} doesn't have the ${skill} skill. Agents that do: ${listed || "none you can use"}.`,
        };
      }
      if (!lookups.canUseAgent(named.id)) {
        return { ok: false as const, error: `${named.name} isn't shared with you.` };
      }
      return { ok: true as const, value: { agentId: named.id, text } };
    }
    if (env.chatAgentId && usable.includes(env.chatAgentId)) {
      return { ok: true as const, value: { agentId: env.chatAgentId, text } };
    }
    const [only] = usable;
    if (only && usable.length === 1) return { ok: true as const, value: { agentId: only, text } };
    return {
      ok: false as const,
      error: `Which agent? Agents with ${skill}: ${listed}. /${name} @${handles[0] ?? "agent"} …`,
    };
  };

  return {
    name,
    aliases: [],
    group: "skills",
    description: cut(described, 120),
    args: [
      { name: "@agent", optional: true },
      { name: "text", optional: true },
    ],
    examples: [`/${name} @${handles[0] ?? "agent"} …`],
    icon: "agent",
    agentRun: true,
    source: "skill",
    available: () => usable.length > 0 || "No agent you can use has this skill.",
    read,
    run: ({ agentId, text }, runner) => {
      const agent = lookups.member(agentId);
      const on = text ? "this" : runner.context.inThread ? "this thread" : "this conversation";
      return {
        kind: "preview",
        where: whereOf(runner),
        body: `${addressed(runner, agent)}/${skill}${text ? ` ${text}` : ""}`,
        note: `${agent?.displayName || "The agent"} uses the ${skill} skill on ${on}.`,
        action: "Post",
        confirm: async () => {
          await runner.commands.skill({
            roomId: runner.context.roomId,
            parentId: runner.context.threadRootId,
            skill,
            agentId,
            text,
          });
          return { kind: "done" };
        },
      };
    },
  };
}

/** Built-ins first, then custom commands, relays' commands and skills; names never clash. */
export function mergeCatalogue(
  builtins: readonly CommandRecord[],
  catalogue: Catalogue,
  lookups: MergeLookups,
): CommandRecord[] {
  const reserved = new Set(RESERVED_NAMES);
  for (const b of builtins) {
    reserved.add(b.name);
    for (const alias of b.aliases) reserved.add(alias);
  }
  const custom: CommandRecord[] = [];
  for (const entry of catalogue.custom ?? []) {
    if (!COMMAND_NAME.test(entry.name) || reserved.has(entry.name)) continue;
    reserved.add(entry.name);
    custom.push(loose(customCommand(entry, lookups)));
  }
  const relays: CommandRecord[] = [];
  for (const entry of catalogue.relays ?? []) {
    if (!COMMAND_NAME.test(entry.name) || reserved.has(entry.name)) continue;
    reserved.add(entry.name);
    relays.push(loose(relayCommand(entry)));
  }
  const skills: CommandRecord[] = [];
  for (const entry of catalogue.skills ?? []) {
    if (!COMMAND_NAME.test(entry.name)) continue;
    const name = reserved.has(entry.name) ? `${entry.name}-skill` : entry.name;
    if (reserved.has(name)) continue;
    reserved.add(name);
    skills.push(loose(skillCommand(name, entry, lookups)));
  }
  return [...builtins, ...custom, ...relays, ...skills];
}
