// @vitest-environment node
import type { Denial, MemoryRecord } from "../types";
import {
  denialLine,
  denialsFigure,
  hiddenDenials,
  learnedThisWeek,
  recalledPerRun,
} from "./numbers";
import type { Namer } from "./phrases";

const NOW = new Date(2025, 2, 10, 12, 0);
const hoursAgo = (h: number) => new Date(NOW.getTime() - h * 3_600_000).toISOString();

const namer: Namer = {
  agentName: "Scout",
  ownerName: "Mira Okafor",
  ownerId: "m-mira",
  viewerId: "m-me",
  isOwner: true,
  who: (id) => (id === "m-me" ? "you" : "Tomás Berg"),
  place: (roomId, label) =>
    roomId === "r-general"
      ? { label: "#general", private: false }
      : { label: label ?? "a conversation", private: true },
};

describe("the numbers", () => {
  it("counts the last 7 days by where memories came from", () => {
    const m = (id: string, source: string, h: number): MemoryRecord => ({
      id,
      content: id,
      source,
      createdAt: hoursAgo(h),
    });
    expect(
      learnedThisWeek(
        [
          m("a", "learned", 1),
          m("b", "learned", 167),
          m("c", "person", 5),
          m("d", "agent", 2),
          m("e", "learned", 169),
        ],
        "Scout",
        NOW,
      ),
    ).toEqual({
      value: "4",
      detail: "2 from conversations · 1 saved by Scout · 1 added by people",
    });
    expect(learnedThisWeek([m("old", "learned", 200)], "Scout", NOW)).toEqual({
      value: "0",
      detail: "Nothing new in the last 7 days",
    });
  });

  it.each<[string, number | null | undefined, number | undefined, string, string]>([
    ["numbers with runs", 4.25, 23, "4.3", "Last 7 days, 23 runs"],
    ["one run", 2, 1, "2.0", "Last 7 days, 1 run"],
    ["no figure, no runs", null, 0, "–", "No runs in the last 7 days"],
  ])("recalled per run: %s", (_, per, runs, value, detail) => {
    expect(recalledPerRun({ recalledPerRun: per }, runs)).toEqual({ value, detail });
  });

  it.each<[string, Parameters<typeof denialsFigure>[0], string, boolean, string]>([
    ["no stats", null, "–", false, "None in the last 30 days."],
    ["none", { denials: 0 }, "0", false, "None in the last 30 days."],
    [
      "some",
      { denials: 3 },
      "3",
      true,
      "A run said it wasn't somewhere it was, in the last 30 days.",
    ],
  ])("denials: %s", (_, numbers, value, marked, detail) => {
    expect(denialsFigure(numbers)).toEqual({ value, marked, detail });
  });
});

describe("a denial", () => {
  const base: Denial = {
    runId: "r1",
    at: new Date(2025, 2, 8, 14, 5).toISOString(),
    roomId: "r-general",
  };

  it.each<[string, Partial<Denial>, string, string | null]>([
    ["bare", {}, "8 Mar, 14:05 in #general.", null],
    [
      "asked, said, with its episode",
      {
        askedBy: "m-tomas",
        said: "I wasn't in a release sync.",
        episode: {
          id: "e1",
          kind: "huddle",
          name: "Huddle in #general “Release sync”",
          roomId: "r-general",
        },
      },
      "8 Mar, 14:05 in #general, asked by Tomás Berg. It said “I wasn't in a release sync.”",
      "It had been in huddle “Release sync” in #general.",
    ],
    [
      "with its episode but nothing said",
      {
        askedBy: "m-me",
        episode: { id: "e2", kind: "room_day", name: "Tuesday", where: "a room you left" },
      },
      "8 Mar, 14:05 in #general, asked by you.",
      "It had been in day in a room “Tuesday” in a room you left.",
    ],
  ])("%s", (_, over, text, episode) => {
    const line = denialLine({ ...base, ...over }, namer, NOW);
    expect(line.text).toBe(text);
    expect(line.episode?.text ?? null).toBe(episode);
  });

  it.each<[string, Parameters<typeof hiddenDenials>[0], string | null]>([
    ["all shown", { denials: 1, denialList: [base] }, null],
    ["one more", { denials: 2, denialList: [base] }, "1 more was in conversations you're not in."],
    [
      "told by the server",
      { denials: 5, denialList: [base], denialsHidden: 3 },
      "3 more were in conversations you're not in.",
    ],
  ])("hidden: %s", (_, numbers, text) => {
    expect(hiddenDenials(numbers)).toBe(text);
  });
});
