import { fireEvent, screen, within } from "@testing-library/react";
import { JUMP_EVENT } from "../../../desktop";
import { awayRange } from "../../../lib/dates";
import { member } from "../../../lib/live/testing";
import type { MessageRecord } from "../../../messages/types";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { DigestCard } from "./DigestCard";
import { digestBody, digestWhere, outcomeBadge } from "./phrases";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

// Wednesday 14 October 2026, 15:20 local.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (mo: number, d: number, h: number, mi = 0) => new Date(2026, mo - 1, d, h, mi);

describe("the away range", () => {
  it.each([
    ["within today", at(10, 14, 9), at(10, 14, 15, 5), "Today, 9:00 AM – 3:05 PM"],
    [
      "from yesterday to today",
      at(10, 13, 18),
      at(10, 14, 9),
      "Yesterday, 6:00 PM – Today, 9:00 AM",
    ],
    ["on an older day", at(10, 9, 9), at(10, 9, 17), "Fri, Oct 9, 9:00 AM – 5:00 PM"],
    [
      "across older days",
      at(10, 9, 9),
      at(10, 12, 8),
      "Fri, Oct 9, 9:00 AM – Mon, Oct 12, 8:00 AM",
    ],
    ["ending tomorrow", at(10, 14, 9), at(10, 15, 9), "Today, 9:00 AM – Tomorrow, 9:00 AM"],
    ["without an end", at(10, 14, 9), null, "Today, 9:00 AM"],
    ["without a start", null, at(10, 14, 9), ""],
  ])("%s", (_, from, to, text) => {
    expect(awayRange(from, to, NOW)).toBe(text);
  });
});

describe("digest texts", () => {
  it.each([
    ["While you were away I answered two questions.", "I answered two questions."],
    ["  While you were away I kept watch.", "  I kept watch."],
    ["While you were away, Mira asked twice.", "While you were away, Mira asked twice."],
    ["I answered.", "I answered."],
  ])("%j reads %j", (body, text) => {
    expect(digestBody(body)).toBe(text);
  });

  it.each([
    ["a DM with Tomás", "Tomás", "in your DM"],
    ["a DM with Tomás", "Mira", "in a DM with Tomás"],
    ["#general", "Tomás", "in #general"],
    ["", "Tomás", ""],
  ])("%j asked by %s reads %j", (where, asker, text) => {
    expect(digestWhere(where, asker)).toBe(text);
  });

  it.each([
    ["answered", "Replied", "ok"],
    ["away_note", "Away note", "neutral"],
    ["skipped", "Stayed out", "outline"],
    ["failed", "Couldn't reply", "danger"],
    ["blocked", "Held back", "danger"],
    ["needs_owner_review", "needs owner review", "neutral"],
  ])("outcome %s is the %j badge (%s)", (outcome, label, look) => {
    expect(outcomeBadge(outcome)).toEqual({ label, look });
  });
});

describe("the digest card", () => {
  let mounted: ReturnType<typeof renderInWorkspace> | null = null;
  afterEach(() => {
    mounted?.fetch.restore();
    mounted?.unmount();
  });

  async function show(system: Record<string, unknown>, body: string) {
    const message: MessageRecord = {
      id: "msg-1",
      roomId: "r-1",
      parentId: null,
      kind: "system",
      authorMemberId: "m-standin",
      body,
      createdAt: NOW.toISOString(),
      system: { event: "stand_in_digest", ...system },
    };
    mounted = renderInWorkspace(
      <div data-testid="row">
        <DigestCard message={message} now={() => NOW} />
      </div>,
      { members: [viewer, member({ id: "m-tomas", displayName: "Tomás Berg" })] },
    );
    return screen.findByTestId("row");
  }

  it("shows the body as plain text when there is no digest", async () => {
    const row = await show({}, "While you were away I **answered** 2 questions.");
    expect(row).toHaveTextContent("While you were away I answered 2 questions.");
    expect(row.querySelector("strong")).toBeNull();
  });

  it("lists each answer with its place, time, badge, and a way back to it", async () => {
    await show(
      {
        digest: {
          from: at(10, 14, 9).toISOString(),
          to: at(10, 14, 15).toISOString(),
          items: [
            {
              outcome: "answered",
              askedBy: "m-tomas",
              where: "a DM with Tomás",
              at: at(10, 14, 11, 30).toISOString(),
              question: "Is staging up?",
              answer: "Yes, since 10:00.",
              roomId: "d-1",
              messageId: "m-42",
              parentId: null,
            },
          ],
        },
      },
      "While you were away I answered one question.",
    );
    const card = screen.getByRole("region", { name: "While you were away" });
    expect(card).toHaveTextContent(/Today, 9:00\sAM – 3:00\sPM/);
    expect(card).toHaveTextContent("I answered one question.");
    const entry = within(card).getByRole("listitem");
    expect(entry).toHaveTextContent(/Tomás\s*in your DM\s*· 11:30 AM\s*Replied/);
    expect(entry).toHaveTextContent("“Is staging up?”");
    expect(entry).toHaveTextContent("Yes, since 10:00.");
    const jumps: unknown[] = [];
    const listen = (e: Event) => jumps.push((e as CustomEvent).detail);
    window.addEventListener(JUMP_EVENT, listen);
    fireEvent.click(within(entry).getByRole("button", { name: "Open" }));
    window.removeEventListener(JUMP_EVENT, listen);
    expect(jumps).toEqual([{ roomId: "d-1", messageId: "m-42", parentId: null }]);
  });
});
