// The lines the wizard's review and preview read.
import type { AcpCommand, AgentRuntime } from "../admin/types";
import { modelName, runtimeName } from "../runsOn";

const INSTRUCTIONS_SHOWN = 220;

/** "{name} @{handle} · {purpose}". */
export function whoLine(name: string, handle: string, purpose: string): string {
  const who = [name.trim(), handle ? `@${handle}` : ""].filter(Boolean).join(" ");
  return [who, purpose.trim()].filter(Boolean).join(" · ");
}

/** "{computer} · {runtime} · {model}", or "No computer yet". */
export function runsOnLine(
  computerName: string | null,
  runtime: AgentRuntime,
  acp: AcpCommand | null,
  model: string,
): string {
  if (!computerName) return "No computer yet";
  // Claude Code picks its own model; saying "default model" there tells nothing.
  const shownModel = model ? modelName(model) : runtime === "claude-code" ? "" : "default model";
  return [computerName, runtimeName(runtime, acp), shownModel].filter(Boolean).join(" · ");
}

/** Up to 220 characters as they are; longer ones their first 219 and "…". */
export function instructionsPreview(text: string): string {
  const chars = Array.from(text.trim());
  if (chars.length <= INSTRUCTIONS_SHOWN) return chars.join("");
  return `${chars.slice(0, INSTRUCTIONS_SHOWN - 1).join("")}…`;
}
