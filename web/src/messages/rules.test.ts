// @vitest-environment node
import { conversation, member, message } from "../lib/live/testing";
import {
  bodyShows,
  canDelete,
  defaultNotificationLabel,
  deleteTimeLeft,
  fileTypeLine,
  goneForGood,
  isEditable,
  isPicture,
  lastEditable,
  relayMessageNotifies,
  rowAuthor,
  timeLeftPhrase,
} from "./rules";
import type { MessageRecord } from "./types";

const CREATED = Date.UTC(2025, 4, 1, 9, 0, 0);
const mine = (fields: Partial<MessageRecord> = {}): MessageRecord => ({
  ...message({ roomId: "r-1", authorMemberId: "m-me" }),
  createdAt: new Date(CREATED).toISOString(),
  ...fields,
});
const at = (minutes: number, seconds = 0) => CREATED + minutes * 60_000 + seconds * 1000;

describe("deleting", () => {
  it.each([
    ["no limit (0)", mine(), 0, at(1), false],
    ["no limit (absent)", mine(), undefined, at(1), false],
    ["14 min 30 s old with 15", mine(), 15, at(14, 30), true],
    ["exactly 15 min old with 15", mine(), 15, at(15), false],
    ["someone else's", mine({ authorMemberId: "m-other" }), 15, at(1), false],
    ["a system message", mine({ kind: "system" }), 15, at(1), false],
    ["already deleted", mine({ deleted: true }), 15, at(1), false],
    ["a poll", mine({ poll: { question: "Lunch?", options: [] } }), 15, at(1), false],
    ["a slash-command post", mine({ command: { name: "giphy" } }), 15, at(1), false],
    ["a relay message", mine({ bot: { id: "b-1", name: "CI" } }), 15, at(1), false],
    ["a task block", mine({ blocks: [{ type: "task" }] }), 15, at(1), false],
  ] as const)("%s: can delete is %s", (_name, m, minutes, now, expected) => {
    expect(canDelete(m, "m-me", minutes, now)).toBe(expected);
  });

  it("counts the time left down to 0, never below", () => {
    expect(deleteTimeLeft(mine(), 15, at(14, 30))).toBe(30_000);
    expect(deleteTimeLeft(mine(), 15, at(20))).toBe(0);
    expect(deleteTimeLeft(mine({ createdAt: "not a date" }), 15, at(1))).toBe(0);
  });

  it.each([
    [30_000, "under a minute left"],
    [59_999, "under a minute left"],
    [60_000, "1 min left"],
    [14 * 60_000 + 59_000, "14 min left"],
  ])("%i ms reads %s", (ms, phrase) => {
    expect(timeLeftPhrase(ms)).toBe(phrase);
  });

  it.each([
    ["a deleted reply", { deleted: true, parentId: "root", replyCount: 0 }, true],
    ["a deleted root without replies", { deleted: true, parentId: null }, true],
    ["a deleted root with replies", { deleted: true, parentId: null, replyCount: 2 }, false],
    ["a live reply", { deleted: false, parentId: "root" }, false],
  ])("%s is gone for good: %s", (_name, fields, expected) => {
    expect(goneForGood(fields)).toBe(expected);
  });
});

describe("editing", () => {
  const room = conversation({ id: "r-1" });
  const ctx = { features: ["message-edit"], myId: "m-me", conversation: room };

  it.each([
    ["my plain message", mine(), ctx, true],
    ["without the feature", mine(), { ...ctx, features: [] }, false],
    ["someone else's", mine({ authorMemberId: "m-other" }), ctx, false],
    ["deleted", mine({ deleted: true }), ctx, false],
    ["a system message", mine({ kind: "system" }), ctx, false],
    ["a poll", mine({ poll: { question: "?", options: [] } }), ctx, false],
    ["a slash-command post", mine({ command: { name: "remind" } }), ctx, false],
    ["a relay message", mine({ bot: { id: "b-1" } }), ctx, false],
    [
      "in an archived room",
      mine(),
      { ...ctx, conversation: { ...room, archivedAt: "2025-05-01T10:00:00Z" } },
      false,
    ],
    [
      "long after it was sent (no time limit)",
      mine({ createdAt: "2020-01-01T00:00:00Z" }),
      ctx,
      true,
    ],
  ])("%s: %s", (_name, m, context, expected) => {
    expect(isEditable(m, context)).toBe(expected);
  });

  it("the last editable message skips others', deleted, system, card, poll and block ones", () => {
    const list = [
      mine({ id: "old" }),
      mine({ id: "mine-newest-plain" }),
      mine({ id: "theirs", authorMemberId: "m-other" }),
      mine({ id: "gone", deleted: true }),
      mine({ id: "sys", kind: "system" }),
      mine({ id: "card", card: { title: "Deploy" } }),
      mine({ id: "poll", poll: { question: "?", options: [] } }),
      mine({ id: "blocks", blocks: [{ type: "section" }] }),
    ];
    expect(lastEditable(list, "m-me")?.id).toBe("mine-newest-plain");
    expect(lastEditable(list.slice(2), "m-me")).toBeUndefined();
    expect(lastEditable(list, "")).toBeUndefined();
  });
});

describe("relay notifications", () => {
  const relay = (kind?: string) => mine({ bot: { id: "b", name: "CI", kind } });
  it.each([
    ["all, custom relay", "all", true, "custom", true],
    ["mentions, never chosen, service relay", "mentions", false, "github", true],
    ["mentions, never chosen, custom relay", "mentions", false, "custom", false],
    ["mentions, chosen", "mentions", true, "github", false],
    ["off, never chosen", "off", false, "github", false],
  ] as const)("%s → %s", (_name, notify, notifyChosen, kind, expected) => {
    expect(relayMessageNotifies(relay(kind), { notify, notifyChosen })).toBe(expected);
  });

  it("a message without a relay never notifies by this rule", () => {
    expect(relayMessageNotifies(mine(), { notify: "all" })).toBe(false);
  });

  it("labels the default until the viewer chooses", () => {
    expect(defaultNotificationLabel(false)).toBe("@mentions, agent replies and service updates");
    expect(defaultNotificationLabel(undefined)).toBe(
      "@mentions, agent replies and service updates",
    );
    expect(defaultNotificationLabel(true)).toBe("Only @mentions and agent replies");
  });
});

describe("the row's author", () => {
  const people = new Map([
    ["m-me", member({ id: "m-me", displayName: "Nelka Dev" })],
    ["m-rina", member({ id: "m-rina", displayName: "Rina Solberg" })],
  ]);
  const memberOf = (id: string | null | undefined) => (id ? people.get(id) : undefined);

  it.each([
    [
      "a stand-in posts for the absent person",
      { authorMemberId: "m-me", standIn: { forMemberId: "m-rina", kind: "away_note" } },
      { kind: "standIn", name: "Rina Solberg" },
    ],
    [
      "a stand-in for someone unknown falls back to the author",
      { authorMemberId: "m-me", standIn: { forMemberId: "m-gone", kind: "reply" } },
      { kind: "member", name: "Nelka Dev" },
    ],
    ["the author member", { authorMemberId: "m-rina" }, { kind: "member", name: "Rina Solberg" }],
    [
      "a former author",
      { authorMemberId: "m-left", formerAuthor: { handle: "ola", displayName: "Ola Berg" } },
      { kind: "former", name: "Ola Berg" },
    ],
    [
      "a relay",
      { authorMemberId: null, bot: { id: "b-1", name: "Deploys", kind: "custom" } },
      { kind: "relay", name: "Deploys" },
    ],
    ["nobody", { authorMemberId: "m-left" }, { kind: "removed", name: "Removed member" }],
  ] as const)("%s", (_name, fields, expected) => {
    const author = rowAuthor(mine(fields as Partial<MessageRecord>), memberOf);
    expect(author.kind).toBe(expected.kind);
    const name = "member" in author ? author.member.displayName : author.name;
    expect(name).toBe(expected.name);
  });
});

describe("whether the body shows", () => {
  it.each([
    ["plain", {}, true],
    ["deleted", { deleted: true }, false],
    ["a poll", { poll: { question: "?", options: [] } }, false],
    ["a task card", { taskCard: { id: "t" } }, false],
    ["a huddle", { huddle: { id: "h" } }, false],
    ["an app", { app: { appName: "Board" } }, false],
    ["blocks from a relay", { blocks: [{ type: "section" }], bot: { id: "b" } }, false],
    ["blocks from a person", { blocks: [{ type: "section" }] }, true],
    ["a standalone card with a body", { card: { standalone: true, body: "Build passed" } }, false],
    ["a standalone card with only a title", { card: { standalone: true, title: "Build" } }, true],
    ["a card not standalone", { card: { body: "Build passed" } }, true],
    ["a voice note (a note below the body)", { voice: true }, true],
  ])("%s: %s", (_name, fields, expected) => {
    expect(bodyShows(mine(fields as Partial<MessageRecord>))).toBe(expected);
  });
});

describe("files", () => {
  it.each([
    [{ name: "report.pdf", contentType: "application/pdf", size: 1536 }, "PDF · 1.5 KB"],
    [{ name: "notes", contentType: "text/markdown", size: 10 }, "MARKDOWN · 10 B"],
    [{ name: "blob", size: 0 }, "File · 0 B"],
    [{ name: "archive.verylongext", contentType: "application/zip" }, "ZIP"],
    [{ name: "plan.docx", size: 2048, version: 3 }, "DOCX · 2 KB · v3"],
    [{ name: "plan.docx", size: 2048, version: 1, comments: 1 }, "DOCX · 2 KB · 1 comment"],
    [{ name: "plan.docx", size: 2048, comments: 4 }, "DOCX · 2 KB · 4 comments"],
  ])("%o reads %s", (file, line) => {
    expect(fileTypeLine(file)).toBe(line);
  });

  it.each([
    [{ name: "a.png", contentType: "image/png" }, true],
    [{ name: "a.jpg", contentType: "image/jpeg" }, true],
    [{ name: "a.avif", contentType: "image/avif" }, true],
    [{ name: "a.webp", contentType: "image/webp; charset=binary" }, true],
    [{ name: "a.svg", contentType: "image/svg+xml" }, false],
    [{ name: "a.heic", contentType: "image/heic" }, false],
    [{ name: "photo.GIF" }, true],
    [{ name: "photo.png", contentType: "application/octet-stream" }, false],
  ])("%o is a picture: %s", (file, expected) => {
    expect(isPicture(file)).toBe(expected);
  });
});
