// @vitest-environment node
import { describe, expect, it } from "vitest";
import { sentTurn, TurnBook } from "./turns";

function book() {
  let now = 1_000;
  const b = new TurnBook(() => (now += 10));
  return b;
}

describe("turn book", () => {
  it("builds turns from starts, words and what was said, in the order they began", () => {
    const b = book();
    expect(b.start("c1", "caller")).toBe(true);
    expect(b.start("c1", "caller")).toBe(false);
    expect(b.start("", "caller")).toBe(false);
    b.words("a1", "agent", "Hi ");
    b.words("a1", "agent", "there");
    b.words("c1", "caller", "Hey");
    b.said("c1", "caller", "  Hey you.  ");
    expect(b.list().map((t) => [t.id, t.role, t.text, t.final])).toEqual([
      ["c1", "caller", "Hey you.", true],
      ["a1", "agent", "Hi there", false],
    ]);
  });

  it("keeps a final turn's words, and keeps the words when the transcript is empty", () => {
    const b = book();
    b.words("a1", "agent", "Half a sentence");
    b.said("a1", "agent", "   ");
    expect(b.words("a1", "agent", " more")).toBe(false);
    expect(b.list()[0]).toMatchObject({ text: "Half a sentence", final: true });
  });

  it("lists only turns with text, while the whole transcript has every turn", () => {
    const b = book();
    b.start("c1", "caller");
    b.words("a1", "agent", "Hello");
    expect(b.list().map((t) => t.id)).toEqual(["a1"]);
    expect(b.all().map((t) => t.id)).toEqual(["c1", "a1"]);
  });

  it("hands out unsent final turns once, again after they are marked unsent or change", () => {
    const b = book();
    b.said("c1", "caller", "One");
    b.words("a1", "agent", "Two");
    expect(b.takeUnsent().map((t) => t.id)).toEqual(["c1"]);
    expect(b.takeUnsent()).toEqual([]);
    b.markUnsent(["c1", "unknown"]);
    expect(b.takeUnsent().map((t) => t.id)).toEqual(["c1"]);
    b.said("c1", "caller", "One, corrected");
    b.said("a1", "agent", "Two");
    expect(b.takeUnsent().map((t) => [t.id, t.text])).toEqual([
      ["c1", "One, corrected"],
      ["a1", "Two"],
    ]);
  });

  it("sends turns trimmed with their start as a date", () => {
    expect(
      sentTurn({ id: "c1", role: "caller", text: " Hi ", final: true, at: 0, sent: false }),
    ).toEqual({
      id: "c1",
      role: "caller",
      text: "Hi",
      at: "1970-01-01T00:00:00.000Z",
    });
  });
});
