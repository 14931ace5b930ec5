// /export: the thread or the conversation as a Markdown download from the server.
import { parseMoment } from "../index";
import type { CommandEnvironment, RunnerDeps } from "../types";
import { command, DONE, errorOutcome, fail, ok } from "./shared";

interface ExportValue {
  scope: "thread" | "room" | null;
  since: Date | null;
}

const ROOM_WORDS = ["room", "conversation", "chat", "all"];

export function readExport(args: string, env: CommandEnvironment) {
  let rest = args.trim().replace(/\s+/g, " ");
  let scope: ExportValue["scope"] = null;
  const word = (rest.split(" ")[0] ?? "").toLowerCase();
  if (word === "thread" || ROOM_WORDS.includes(word)) {
    scope = word === "thread" ? "thread" : "room";
    rest = rest.slice(word.length).trim();
  }
  rest = rest.replace(/^since(?:\s+|$)/i, "");
  if (!rest) return ok<ExportValue>({ scope, since: null });
  const time = parseMoment(rest, { now: env.now, dayFirst: env.dayFirst, direction: "past" });
  if (!time) {
    return fail<ExportValue>(
      `I couldn't read “${rest}” as a time. Try /export thread, /export room since Mon or /export since 9am.`,
    );
  }
  return ok<ExportValue>({ scope, since: time.at });
}

/** Only a web address is opened; a relative one belongs to the server. */
export function downloadAddress(url: string, server: string): string | null {
  if (!url.trim()) return null;
  try {
    const address = new URL(url, server);
    return address.protocol === "https:" || address.protocol === "http:" ? address.href : null;
  } catch {
    return null;
  }
}

async function runExport({ scope, since }: ExportValue, deps: RunnerDeps) {
  const { context } = deps;
  const chosen = scope ?? (context.inThread ? "thread" : "room");
  if (chosen === "thread" && !(context.inThread && context.threadRootId)) {
    return errorOutcome("Open a thread to export it, or use /export room.");
  }
  const link = await deps.commands.exportLink(deps.conversation.id, {
    threadRootId: chosen === "thread" ? context.threadRootId : null,
    since: since ? since.toISOString() : null,
  });
  const address = downloadAddress(String(link?.url ?? ""), deps.commands.server);
  if (!address)
    return errorOutcome("The server didn't give a download address that can be opened.");
  deps.openLink(address);
  const n = Number(link.messages) || 0;
  deps.toast(
    `Exporting ${n} ${n === 1 ? "message" : "messages"}: your browser downloads ${link.filename}.`,
  );
  return DONE;
}

const exportCommand = command<ExportValue>({
  name: "export",
  aliases: [],
  group: "messages",
  description: "Download this thread or conversation as Markdown",
  args: [
    { name: "thread|room", optional: true },
    { name: "since", optional: true },
  ],
  examples: ["/export", "/export room since Mon", "/export thread"],
  icon: "download",
  read: readExport,
  run: runExport,
});

export const EXPORT_COMMAND = exportCommand;
