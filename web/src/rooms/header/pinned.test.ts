// @vitest-environment node
import { member, message } from "../../lib/live/testing";
import type { Member, PinEntry } from "../../lib/live";
import { pinRow, pinnedButtonLabel, pinnedCountLine } from "./pinned";

const rina = member({ id: "m-rina", displayName: "Rina Solberg" });
const people = new Map<string, Member>([[rina.id, rina]]);
const memberOf = (id: string | null | undefined) => (id ? people.get(id) : undefined);
const now = new Date(2026, 2, 10, 15, 0);

function entry(fields: Partial<PinEntry["message"]>, pinnedBy = "m-rina"): PinEntry {
  const m = message({
    id: "m-1",
    roomId: "r-1",
    createdAt: new Date(2026, 2, 3, 9, 5).toISOString(),
    ...fields,
  });
  return {
    messageId: m.id,
    message: m,
    pinnedBy,
    pinnedAt: new Date(2026, 2, 10, 9, 5).toISOString(),
  };
}

describe("a pinned row", () => {
  it.each([
    ["a member", { authorMemberId: "m-rina" }, "Rina Solberg"],
    ["a relay's bot", { authorMemberId: null, bot: { name: "Deploys" } }, "Deploys"],
    [
      "a former author",
      { authorMemberId: "m-gone", formerAuthor: { displayName: "Old Hand" } },
      "Old Hand",
    ],
    ["someone removed", { authorMemberId: "m-gone" }, "Removed member"],
  ])("names %s as its author", (_name, fields, author) => {
    expect(pinRow(entry(fields), memberOf, now).author).toBe(author);
  });

  it("reads one line of plain text, or the attachment names without text", () => {
    expect(pinRow(entry({ body: "**Ship** it\n\nnow" }), memberOf, now).text).toBe("Ship it now");
    expect(
      pinRow(
        entry({ body: "", attachments: [{ name: "a.png" }, { name: "b.pdf" }] }),
        memberOf,
        now,
      ).text,
    ).toBe("a.png and 1 more file");
  });

  it("says who pinned it and when, the stamp in lower case", () => {
    expect(pinRow(entry({}), memberOf, now).pinnedBy).toBe("Pinned by Rina · today, 9:05 am");
    expect(pinRow(entry({}, "m-gone"), memberOf, now).pinnedBy).toMatch(
      /^Pinned by Removed member · /,
    );
  });

  it("keeps the thread of a pinned reply for Jump", () => {
    expect(pinRow(entry({ parentId: "root" }), memberOf, now)).toMatchObject({
      messageId: "m-1",
      parentId: "root",
    });
  });

  it("labels the header button and the count", () => {
    expect([pinnedButtonLabel(0), pinnedButtonLabel(undefined), pinnedButtonLabel(3)]).toEqual([
      "Pinned",
      "Pinned",
      "Pinned (3)",
    ]);
    expect([pinnedCountLine(1), pinnedCountLine(2)]).toEqual([
      "1 message · newest first",
      "2 messages · newest first",
    ]);
  });
});
