// @vitest-environment node
import type { Message } from "../../../lib/live";
import { chatMarkdown } from "./markdown";

const NOW = new Date(2026, 2, 10, 15, 4);
const at = (day: number, h: number, m = 0) => new Date(2026, 2, day, h, m).toISOString();
const NAMES: Record<string, string> = { "m-mira": "Mira Chen", "a-scout": "Scout" };

let seq = 0;
const says = (author: string, createdAt: string, body: string, fields: Partial<Message> = {}) =>
  ({
    id: `x${++seq}`,
    roomId: "c-1",
    parentId: null,
    kind: "message",
    authorMemberId: author,
    body,
    createdAt,
    ...fields,
  }) as Message;
const event = (name: string, createdAt: string) =>
  says("a-scout", createdAt, "", { kind: "system", system: { event: name } });

const markdown = (messages: Message[]) =>
  chatMarkdown({
    agentName: "Scout",
    handle: "scout",
    workspaceName: "Atlas",
    messages,
    authorName: (m) => NAMES[m.authorMemberId ?? ""] ?? "Removed member",
    now: NOW,
  });

describe("a chat as Markdown", () => {
  it("writes headings when the date label changes, a reset as a rule, and files", () => {
    const text = markdown([
      says("m-mira", at(5, 9), "What can you help me with?"),
      says("a-scout", at(5, 9, 1), "Release notes, mostly.\n\n- drafts\n- checks"),
      says("m-mira", at(9, 16, 30), "Here's the log", {
        attachments: [{ name: "build.log" }, { name: "trace.txt" }],
      }),
      event("chat_reset", at(10, 13, 59)),
      event("chat_switch", at(10, 14)),
      says("a-scout", at(10, 14), "Starting fresh."),
      says("a-scout", at(10, 14), "   "),
      says("m-mira", at(10, 14, 30), "", { attachments: [{ name: "shot.png" }] }),
    ]);
    expect(text).toBe(
      [
        "# Private chat with Scout (@scout)",
        "_Atlas · copied Today, 3:04 PM_",
        "## Mar 5",
        "",
        "**Mira Chen** · 9:00 AM",
        "What can you help me with?",
        "",
        "**Scout** · 9:01 AM",
        "Release notes, mostly.",
        "",
        "- drafts",
        "- checks",
        "## Yesterday, 4:30 PM",
        "",
        "**Mira Chen** · 4:30 PM",
        "Here's the log",
        "- 📎 build.log",
        "- 📎 trace.txt",
        "",
        "---",
        "_New conversation_",
        "## Today, 2:00 PM",
        "",
        "**Scout** · 2:00 PM",
        "Starting fresh.",
        "",
        "**Scout** · 2:00 PM",
        "## Today, 2:30 PM",
        "",
        "**Mira Chen** · 2:30 PM",
        "- 📎 shot.png",
        "",
      ].join("\n"),
    );
  });

  it("is just the heading lines for an empty chat, and leaves out a missing handle", () => {
    expect(
      chatMarkdown({
        agentName: "Removed agent",
        workspaceName: "Atlas",
        messages: [],
        authorName: () => "",
        now: NOW,
      }),
    ).toBe("# Private chat with Removed agent\n_Atlas · copied Today, 3:04 PM_\n");
  });

  it("ends with one newline when the last message ends in blank lines", () => {
    const text = markdown([says("a-scout", at(10, 9), "Done.\n\n\n")]);
    expect(text.endsWith("Done.\n")).toBe(true);
  });
});
