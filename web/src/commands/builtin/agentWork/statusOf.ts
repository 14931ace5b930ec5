// /status-of: asks a teammate's status reporter, in the viewer's private chat with it.
import { reportersClient } from "../../../agents/premade/reporters/client";
import { firstName } from "../../../lib/dates";
import { joinTokens, takeMention, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, RunnerDeps } from "../../types";
import { command, DONE, errorOutcome, fail, isMe, ok } from "../shared";

interface StatusOfValue {
  person: EnvMember;
  project: string;
}

export function readStatusOf(args: string, env: CommandEnvironment) {
  const taken = takeMention(tokenize(args), env);
  if (!taken.ok) return fail<StatusOfValue>(taken.error);
  const person = taken.member;
  if (!person) return fail<StatusOfValue>("Whose? /status-of @nelka hollin-api");
  if (person.kind === "agent") {
    return fail<StatusOfValue>(
      `@${person.handle} is an agent. /status-of asks about a person's work.`,
    );
  }
  if (isMe(person, env)) return fail<StatusOfValue>("That's you. Ask about someone else's work.");
  return ok<StatusOfValue>({ person, project: joinTokens(taken.rest) });
}

/** The person's status reporters the viewer may ask, in workspace order. */
async function askableReporters(deps: RunnerDeps, personId: string) {
  const reporters = await reportersClient(deps.api).list();
  const askable = new Set(reporters.filter((r) => r.enabled && r.canAsk).map((r) => r.agentId));
  return deps
    .allMembers()
    .filter(
      (m) =>
        m.kind === "agent" &&
        !m.removedAt &&
        m.agent?.ownerMemberId === personId &&
        m.agent.job === "status_reporter" &&
        askable.has(m.id),
    );
}

const statusOf = command<StatusOfValue>({
  name: "status-of",
  aliases: [],
  group: "agents",
  description: "Ask a teammate's status reporter how their work is going",
  args: [
    { name: "@person", optional: false },
    { name: "project", optional: true },
  ],
  examples: ["/status-of @nelka", "/status-of @nelka hollin-api"],
  icon: "activity",
  agentRun: true,
  read: readStatusOf,
  run: async ({ person, project }, deps) => {
    const reporters = await askableReporters(deps, person.id);
    if (reporters.length === 0) {
      return errorOutcome(
        `${person.name} has no status reporter you can ask. Ask them directly, or ask them to set one up.`,
      );
    }
    const wanted = project.toLowerCase();
    const reporter =
      (wanted && reporters.find((r) => r.displayName.toLowerCase().includes(wanted))) ||
      reporters[0]!;
    const chat = await deps.api.agentChat(reporter.id);
    deps.upsertConversation(chat);
    await deps.api.postMessage(chat.id, {
      body: project
        ? `How is ${project} going?`
        : `What's the latest on ${firstName(person.name)}'s work?`,
    });
    deps.toast(`Asked ${reporter.displayName}. It answers in your private chat with it.`, {
      action: { label: "Open chat", run: () => deps.openConversation(chat.id) },
    });
    return DONE;
  },
});

export const STATUS_OF_COMMAND = statusOf;
