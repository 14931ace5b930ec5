// Running what was typed: finding the command, checking it works here, reading its
// arguments and carrying it out, with every failure turned into a sentence.
import { classify, findCommand } from "./classify";
import { availabilityOf } from "./rank";
import type {
  CommandContext,
  CommandEnvironment,
  CommandRecord,
  Outcome,
  RunnerDeps,
  TypedText,
} from "./types";

export const FAILED = "That didn't work.";

function failureOf(error: unknown): Outcome {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return { kind: "error", message: message.trim() || FAILED };
}

async function guarded(step: () => Promise<Outcome> | Outcome): Promise<Outcome> {
  try {
    return settle(await step());
  } catch (error) {
    return failureOf(error);
  }
}

/** Later steps of an outcome (a confirm, a choice) fail into sentences too. */
function settle(outcome: Outcome): Outcome {
  switch (outcome.kind) {
    case "preview":
    case "confirm": {
      const confirm = outcome.confirm;
      return { ...outcome, confirm: () => guarded(confirm) };
    }
    case "pick": {
      const choose = outcome.choose;
      return { ...outcome, choose: (id: string) => guarded(() => choose(id)) };
    }
    default:
      return outcome;
  }
}

/** The outcome of the typed text, or null when it isn't a command. */
export async function runCommand(
  commands: readonly CommandRecord[],
  typed: TypedText,
  context: CommandContext,
  env: CommandEnvironment,
  deps: Omit<RunnerDeps, "context" | "env">,
): Promise<Outcome | null> {
  const found = classify(typed.plain);
  if (found.kind !== "command") return null;
  const command = findCommand(commands, found.name);
  if (!command) {
    return {
      kind: "error",
      message: `There's no /${found.name} command. Type / to see them all, or start with // to send it as text.`,
      sendAsText: typed.markdown,
    };
  }
  const availability = availabilityOf(command, context);
  if (availability === false)
    return { kind: "error", message: `/${found.name} doesn't work here.` };
  if (typeof availability === "string") return { kind: "error", message: availability };

  return guarded(() => {
    const read = command.read(found.rest, env, typed);
    if (!read.ok) return { kind: "error", message: read.error };
    return command.run(read.value, { ...deps, context, env });
  });
}
