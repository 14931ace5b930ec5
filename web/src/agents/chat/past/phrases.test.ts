// @vitest-environment node
import type { ChatConversation, ImportedFrom } from "../types";
import {
  bannerDetail,
  bannerTitle,
  continuedToast,
  conversationMeta,
  nothingEarlier,
  removedToast,
} from "./phrases";

const NOW = new Date(2026, 2, 10, 15, 4);
const at = (day: number, h: number, m = 0) => new Date(2026, 2, day, h, m).toISOString();

const conv = (fields: Partial<ChatConversation> = {}): ChatConversation => ({
  id: "p-1",
  title: "Release notes for 2.4",
  startedAt: at(9, 9, 5),
  messageCount: 12,
  ...fields,
});

const imported = (fields: Partial<ImportedFrom> = {}): ImportedFrom => ({
  id: "imp-1",
  runtime: "claude-code",
  cwd: "/home/mira/code/app",
  computerName: "Mira's laptop",
  resumable: true,
  skipped: 0,
  ...fields,
});

describe("a past conversation's row", () => {
  it.each([
    ["an earlier one", conv(), "Yesterday, 9:05 AM · 12 messages"],
    [
      "the current one",
      conv({ current: true, startedAt: at(10, 8) }),
      "Today, 8:00 AM · 12 messages · current",
    ],
    ["one message", conv({ messageCount: 1, startedAt: at(2, 8) }), "Mar 2 · 1 message"],
    [
      "an import from Codex",
      conv({ imported: imported({ runtime: "codex" }) }),
      "Yesterday, 9:05 AM · 12 messages · from Codex",
    ],
  ])("reads for %s", (_, c, text) => {
    expect(conversationMeta(c, NOW)).toBe(text);
  });

  it("offers importing in the empty note only when it's allowed", () => {
    const base =
      "Nothing earlier yet. When you start a new conversation, this one moves here and you can come back to it any time.";
    expect(nothingEarlier(false)).toBe(base);
    expect(nothingEarlier(true)).toBe(
      `${base} You can also bring in your Claude Code and Codex sessions.`,
    );
  });
});

describe("the banner over a past conversation", () => {
  it.each([
    [
      "an earlier conversation",
      conv(),
      "Earlier conversation · Yesterday, 9:05 AM · Release notes for 2.4",
      "",
    ],
    [
      "a resumable import",
      conv({ imported: imported() }),
      "Imported from Claude Code · Yesterday, 9:05 AM · Release notes for 2.4",
      "~/code/app on Mira's laptop. Continue picks up the real session there.",
    ],
    [
      "an import it can't resume, with turns left behind",
      conv({ imported: imported({ runtime: "codex", resumable: false, skipped: 40 }) }),
      "Imported from Codex · Yesterday, 9:05 AM · Release notes for 2.4",
      "~/code/app on Mira's laptop. Scout can't resume it, so continuing starts a new session with this conversation as context. Its first 40 turns stayed on the computer.",
    ],
    [
      "one turn left behind",
      conv({ imported: imported({ skipped: 1 }) }),
      "Imported from Claude Code · Yesterday, 9:05 AM · Release notes for 2.4",
      "~/code/app on Mira's laptop. Continue picks up the real session there. Its first 1 turn stayed on the computer.",
    ],
  ])("says where %s came from", (_, c, title, detail) => {
    expect(bannerTitle(c, NOW)).toBe(title);
    expect(bannerDetail(c, "Scout")).toBe(detail);
  });

  it.each([
    ["an earlier conversation", conv(), "Scout picks up its session from your next message."],
    [
      "a resumable import",
      conv({ imported: imported({ runtime: "codex" }) }),
      "Scout picks up the Codex session from your next message.",
    ],
    [
      "an import it can't resume",
      conv({ imported: imported({ resumable: false }) }),
      "Scout starts a new session from your next message, with this conversation as context.",
    ],
  ])("continuing %s says what happens next", (_, c, next) => {
    expect(continuedToast(c, "Scout")).toBe(`Back in “Release notes for 2.4”. ${next}`);
  });

  it("says a removed import stays on its computer", () => {
    expect(removedToast(conv({ imported: imported() }))).toBe(
      "Took “Release notes for 2.4” out of this chat. It's still on Mira's laptop.",
    );
  });
});
