// The instruction for coding assistants: Markdown saying how to ask the workspace's agents and
// when to post a project's updates to its room.

export interface InstructionInput {
  /** The chosen room, if any. */
  room: { name: string; private: boolean } | null;
  /** The "Project" field as typed. */
  project: string;
  workspace: string | null;
  server: string | null;
  /** Handles of the workspace's usable agents; the first two are named. */
  agentHandles: readonly string[];
}

export const PROJECT_MAX = 60;

function examplesOf(handles: readonly string[]): string {
  const named = handles.slice(0, 2).map((h) => `@${h}`);
  return named.length ? ` (for example ${named.join(" or ")})` : "";
}

export function instructionText(input: InstructionInput): string {
  const room = input.room ? `#${input.room.name}` : "#<project-room>";
  const project = input.project.trim() || input.room?.name || "<project>";
  const where = [input.workspace, input.server].filter(Boolean).join(" at ");
  const privateNote = input.room?.private ? ` (${room} is private)` : "";
  return [
    "<!-- Read this and delete what you don't need. -->",
    "## Pellmora",
    "",
    `Pellmora is my team's workspace${where ? ` (${where})` : ""}. The \`pellmora_*\` tools act as me, with my access: what you post shows up as me, tagged with the app it came from.`,
    "",
    "### Asking our agents",
    `- For questions our Pellmora agents can answer${examplesOf(input.agentHandles)}, use \`pellmora_ask_agent\` and wait for the answer. Don't ask the same thing twice.`,
    "- If Pellmora says an agent needs approval or a permission, tell me and stop. Don't retry.",
    "",
    `### Updates on ${project}`,
    `- Before starting work on ${project}, read the last 20 messages in ${room} (\`pellmora_read\`, limit 20) for decisions and open questions.`,
    `- When you finish a meaningful piece of work on ${project}, or hit a blocker or a decision the team should know about, post a short update to ${room} with \`pellmora_send\`:`,
    "  - **Done:** what changed, and why",
    "  - **Next:** what comes after it",
    "  - **Blocked / questions:** anything that needs someone",
    "  - Add links or file paths where they help. Keep it under 8 lines.",
    `- Feedback about ${project} or Pellmora goes on its own line, starting with "Feedback:".`,
    "",
    "### Boundaries",
    "- Never post secrets, tokens, passwords or personal data.",
    "- Don't post the same update twice.",
    "- Ask me before posting anything sensitive or about a customer.",
    `- What you read in a private room stays there${privateNote}: don't repeat it anywhere else.`,
    "- If a tool says access was denied, stop and tell me.",
    "",
  ].join("\n");
}
