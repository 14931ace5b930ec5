// An agent chat as Markdown text. Pure: names and the time come in.
import { todayAwareStamp, toDate, usTime } from "../../../lib/dates";
import type { Attachment, Message } from "../../../lib/live";

/** The export stops once this many messages are held. */
export const EXPORT_MAX = 5_000;

export interface ChatMarkdownInput {
  agentName: string;
  handle?: string | null;
  workspaceName: string;
  /** Oldest first. */
  messages: readonly Message[];
  authorName(message: Message): string;
  now: Date;
}

/**
 * "# Private chat with {agent}", the copy line, then each message under a "## {date label}"
 * heading whenever the label changes; a "chat_reset" becomes a rule and "_New conversation_".
 */
export function chatMarkdown({
  agentName,
  handle,
  workspaceName,
  messages,
  authorName,
  now,
}: ChatMarkdownInput): string {
  const lines = [
    `# Private chat with ${agentName}${handle ? ` (@${handle})` : ""}`,
    `_${workspaceName} · copied ${todayAwareStamp(now, now)}_`,
  ];
  let label: string | null = null;
  for (const m of messages) {
    if (m.kind === "system") {
      // A blank line first: "---" straight under a paragraph would make it a heading.
      if (m.system?.event === "chat_reset") lines.push("", "---", "_New conversation_");
      continue;
    }
    const at = toDate(m.createdAt);
    const shown = at ? todayAwareStamp(at, now) : "";
    if (shown !== label) {
      lines.push(`## ${shown}`);
      label = shown;
    }
    lines.push("", `**${authorName(m)}** · ${at ? usTime(at) : ""}`);
    const body = m.body.trimEnd();
    if (body.trim()) lines.push(body);
    for (const name of fileNames(m.attachments)) lines.push(`- 📎 ${name}`);
  }
  return `${lines.join("\n").trim()}\n`;
}

function fileNames(files: readonly Attachment[] | undefined): string[] {
  return (files ?? []).map((f) => f.name ?? "").filter(Boolean);
}
