// /review: an agent reviews a branch or pull request, read-only, and posts what it found.
import { joinTokens, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember } from "../../types";
import { agentRefusal, charCount, command, DONE, errorOutcome, fail, ok } from "../shared";
import { readAgent, threadRoot } from "./common";

const REVIEW_EXAMPLE = "/review @builder feature/login";

interface ReviewValue {
  agent: EnvMember;
  target: string;
}

export function readReview(args: string, env: CommandEnvironment) {
  const read = readAgent(
    tokenize(args),
    env,
    `Which agent? ${REVIEW_EXAMPLE}`,
    (handle) => `@${handle} isn't an agent. ${REVIEW_EXAMPLE}`,
  );
  if (!read.ok) return fail<ReviewValue>(read.error);
  const target = joinTokens(read.rest);
  if (charCount(target) > 300) return fail<ReviewValue>("Keep it under 300 characters.");
  return ok<ReviewValue>({ agent: read.agent, target });
}

/** "PR 42" for "42" or "#42", the branch as typed, or the current changes. */
export function reviewSubject(target: string): string {
  const number = /^#?(\d+)$/.exec(target);
  if (number) return `PR ${number[1]}`;
  return target || "the current changes";
}

const review = command<ReviewValue>({
  name: "review",
  aliases: [],
  group: "agents",
  description: "An agent reviews a branch or PR and posts its findings",
  args: [
    { name: "@agent", optional: false },
    { name: "branch|PR", optional: true },
  ],
  examples: ["/review @builder feature/login", "/review @builder #42", "/review @builder"],
  icon: "agent",
  agentRun: true,
  read: readReview,
  run: ({ agent, target }, deps) => {
    const refusal = agentRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const addressed = deps.context.place === "agent" ? "" : `@${agent.handle} `;
    return {
      kind: "preview",
      where: deps.context.inThread ? "this thread" : deps.title,
      body: `${addressed}/review ${target}`.trimEnd(),
      note: `${agent.name} reviews ${reviewSubject(target)} on its computer, read-only, and posts its findings in the thread.`,
      action: "Ask for review",
      confirm: async () => {
        await deps.commands.review({
          roomId: deps.context.roomId,
          parentId: threadRoot(deps),
          agentId: agent.id,
          target,
        });
        return DONE;
      },
    };
  },
});

export const REVIEW_COMMAND = review;
