import { member } from "../../lib/live/testing";
import {
  commentAuthor,
  enterAction,
  insertMention,
  mentionAt,
  mentionChoices,
  mergeComment,
} from "./discussion";
import { accessSentence, deleteNote, detailMeta, openInLabel, sharedByText } from "./phrases";
import { historyText, purgeReasonOk, sourcePhrase, versionFate, versionMeta } from "./versions";

const NOW = new Date(2026, 5, 10, 12, 0);
const who = (id: string | null | undefined) =>
  id === "me" ? "you" : id === "ana" ? "Ana" : "someone who left";

describe("who can open a file, in the panel's words", () => {
  it.each([
    [
      "still uploading",
      { scope: "workspace", where: "#general", everyone: true },
      { uploading: true, agentChat: false },
      "It's still uploading: only you can see it until it's sent.",
    ],
    [
      "the whole workspace",
      { scope: "workspace", where: "#general", everyone: true },
      { uploading: false, agentChat: false },
      "Shared in #general, so anyone in Acme can open it, including people who join later.",
    ],
    [
      "a public room not everyone is in",
      { scope: "workspace", where: "#design", everyone: false },
      { uploading: false, agentChat: false },
      "Shared in #design, so everyone in it can open it, including people who join later.",
    ],
    [
      "a private room",
      { scope: "conversation", where: "#plans, a private room", everyone: false },
      { uploading: false, agentChat: false },
      "Shared in #plans, a private room, so everyone in it can open it, including people who join later.",
    ],
    [
      "notes to self",
      { scope: "private", where: "your notes to self", everyone: false },
      { uploading: false, agentChat: false },
      "Shared in your notes to self. It doesn't appear in anyone else's Files, search or agent context.",
    ],
    [
      "an agent chat",
      { scope: "private", where: "Your chat with Scout", everyone: false },
      { uploading: false, agentChat: true },
      "Shared in Your chat with Scout. It doesn't appear in anyone else's Files, search or agent context. Only you and the agent in this chat can read it.",
    ],
  ] as const)("%s", (_, access, opts, text) => {
    expect(accessSentence(access, { ...opts, workspace: "Acme" })).toBe(text);
  });

  it("names the room to open it in only for workspace-wide files", () => {
    expect(openInLabel({ scope: "workspace", where: "#general", everyone: true }, "general")).toBe(
      "Open in #general",
    );
    expect(openInLabel({ scope: "conversation", where: "x", everyone: false }, "plans")).toBe(
      "Open in conversation",
    );
  });

  it("says who shared it, for whom an agent made it, or that they left", () => {
    expect(sharedByText(member({ id: "a", displayName: "Ana Silva" }), undefined)).toBe(
      "Ana Silva",
    );
    expect(
      sharedByText(
        member({ id: "s", kind: "agent", displayName: "Scout" }),
        member({ id: "a", displayName: "Ana Silva" }),
      ),
    ).toBe("Scout · made for Ana Silva");
    expect(sharedByText(undefined, undefined)).toBe("Someone who has left.");
    expect(sharedByText(member({ id: "a", removedAt: "2026-01-01" }), undefined)).toBe(
      "Someone who has left.",
    );
  });

  it("warns that deleting leaves public links up, in the right number", () => {
    expect(deleteNote(0)).toBe("");
    expect(deleteNote(1)).toBe(
      "Deleting it doesn't take down its public link: it shows a snapshot until revoked or expired.",
    );
    expect(deleteNote(3)).toBe(
      "Deleting it doesn't take down its public links: they show a snapshot until revoked or expired.",
    );
  });

  it("shows Uploading in place of the date until the message is sent", () => {
    expect(
      detailMeta("PDF", { size: 2048, messageId: null, createdAt: NOW.toISOString() }, NOW),
    ).toBe("PDF · 2 KB · Uploading");
    expect(
      detailMeta(
        "PDF",
        { size: 2048, messageId: "m1", createdAt: new Date(2026, 4, 2).toISOString() },
        NOW,
      ),
    ).toBe("PDF · 2 KB · May 2");
  });
});

describe("the discussion box", () => {
  it.each([
    [{ key: "Enter" }, "send"],
    [{ key: "Enter", shiftKey: true }, "newline"],
    [{ key: "Enter", isComposing: true }, null],
    [{ key: "Enter", keyCode: 229 }, null],
    [{ key: "a" }, null],
  ] as const)("%o → %s", (event, action) => {
    expect(enterAction(event)).toBe(action);
  });

  it.each([
    ["@an", 3, { start: 0, query: "an" }],
    ["hi @An", 6, { start: 3, query: "an" }],
    ["line\n@", 6, { start: 5, query: "" }],
    ["mail me@an", 10, null],
    ["(@an", 4, null],
    ["@ana and more", 13, null],
  ] as const)("%j with the caret at %i reads %o", (text, caret, found) => {
    expect(mentionAt(text, caret)).toEqual(found);
  });

  it("suggests people of the conversation only: no agents, hidden members, leavers or you", () => {
    const people = [
      member({ id: "me", displayName: "Me Myself", handle: "me" }),
      member({ id: "bot", kind: "agent", displayName: "Anabot", handle: "anabot" }),
      member({ id: "h", displayName: "Ana Hidden", handle: "anah", hidden: true }),
      member({ id: "gone", displayName: "Ana Gone", handle: "anag", removedAt: "2026-01-01" }),
      member({ id: "ana", displayName: "Ana Silva", handle: "ana" }),
      member({ id: "jo", displayName: "Jo Banana", handle: "jo" }),
      member({ id: "kim", displayName: "Kim Lee", handle: "kim" }),
    ];
    expect(mentionChoices(people, "me", "ana").map((m) => m.id)).toEqual(["ana", "jo"]);
    const many = Array.from({ length: 9 }, (_, i) =>
      member({ id: `p${i}`, displayName: `Person ${i}`, handle: `p${i}` }),
    );
    expect(mentionChoices(many, "me", "")).toHaveLength(6);
  });

  it("puts the handle and a space in place of the typed mention", () => {
    const text = "hi @an, look";
    const at = mentionAt(text, 6)!;
    expect(insertMention(text, at, 6, "ana")).toEqual({ text: "hi @ana , look", caret: 8 });
  });

  it("replaces a comment of the same id or adds it at the end", () => {
    const list = [
      { id: "a", body: "1" },
      { id: "b", body: "2" },
    ];
    expect(mergeComment(list, { id: "a", body: "new" })).toEqual([
      { id: "a", body: "new" },
      { id: "b", body: "2" },
    ]);
    expect(mergeComment(list, { id: "c", body: "3" }).map((c) => c.id)).toEqual(["a", "b", "c"]);
  });

  it("names the author as you, by name, or as someone who left", () => {
    expect(commentAuthor("me", "me", undefined)).toBe("You");
    expect(commentAuthor("ana", "me", { displayName: "Ana Silva" })).toBe("Ana Silva");
    expect(commentAuthor("x", "me", undefined)).toBe("Someone who left");
  });
});

describe("version phrases", () => {
  it.each([
    [{ number: 1, source: "original", createdBy: "ana" }, "Shared by Ana"],
    [{ number: 2, source: "agent", createdBy: "me" }, "Saved by you"],
    [{ number: 3, source: "restore", createdBy: "me", restoredFrom: 1 }, "You restored version 1"],
    [{ number: 4, source: "upload", createdBy: "gone" }, "Uploaded by someone who left"],
    [{ number: 5, source: "whatever", createdBy: "ana" }, "Uploaded by Ana"],
  ])("%o → %s", (version, text) => {
    expect(sourcePhrase(version, who)).toBe(text);
  });

  it("joins the source, date and size", () => {
    const v = {
      number: 2,
      source: "original",
      createdBy: "ana",
      createdAt: new Date(2026, 4, 2).toISOString(),
      size: 1536,
    };
    expect(versionMeta(v, who, NOW)).toBe("Shared by Ana · May 2 · 1.5 KB");
  });

  it("says a version was purged, with the reason, or deleted and kept", () => {
    const at = new Date(2026, 4, 3).toISOString();
    expect(
      versionFate({ number: 1, purged: { by: "me", at, reason: "leaked key" } }, who, NOW),
    ).toBe("Purged by you, May 3: “leaked key”");
    expect(versionFate({ number: 1, deleted: { by: "ana", at } }, who, NOW)).toBe(
      "Deleted by Ana, May 3. Kept on record.",
    );
    expect(versionFate({ number: 1 }, who, NOW)).toBe("");
  });

  it.each([
    [
      { kind: "version_added", actorId: "ana", version: 3, reason: "typos" },
      "Ana added version 3 “typos”",
    ],
    [
      { kind: "version_restored", actorId: "me", version: 4, reason: "ignored" },
      "You restored it as version 4",
    ],
    [
      { kind: "version_purged", actorId: "me", version: 2, reason: "secret" },
      "You purged version 2 “secret”",
    ],
    [{ kind: "version_undeleted", actorId: "ana", version: 2 }, "Ana brought back version 2"],
    [
      { kind: "link_requested", actorId: "gone", version: 1 },
      "Someone who left asked for a public link to version 1",
    ],
    [{ kind: "link_regenerated", actorId: "ana" }, "Ana gave a public link a new address"],
    [{ kind: "something_new", actorId: "ana" }, null],
  ])("history %o → %s", (event, text) => {
    expect(historyText(event, who)).toBe(text);
  });

  it.each([
    ["abc", false],
    ["  ab  ", false],
    ["abcd", true],
    ["  abcd  ", true],
    ["x".repeat(1000), true],
    ["x".repeat(1001), false],
  ])("purge reason %j is taken: %s", (reason, ok) => {
    expect(purgeReasonOk(reason)).toBe(ok);
  });
});
