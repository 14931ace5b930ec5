import { fireEvent, render, screen, within } from "@testing-library/react";
import { EpisodesTab } from "./EpisodesTab";
import { summaryText } from "./phrases";
import { episode, memoryContext, withMemory } from "./testing";

const NOW = new Date(2025, 2, 12, 15, 0);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

const EPISODES = [
  episode({
    id: "e-old",
    kind: "room_day",
    name: "Day in #general “Monday in #general”",
    roles: ["listened"],
    startedAt: "2025-02-20T09:00:00",
    lastActivityAt: "2025-02-20T17:00:00",
    messages: 27,
    decisions: 1,
    actions: 0,
    learned: 2,
  }),
  episode({
    id: "e-today",
    kind: "huddle",
    name: "Huddle in #general “Release sync”",
    roles: ["listened", "answered"],
    startedAt: "2025-03-12T09:05:00",
    lastActivityAt: "2025-03-12T09:40:00",
    messages: 12,
    decisions: 2,
    actions: 3,
    learned: 1,
  }),
  episode({
    id: "e-week",
    kind: "thread",
    name: "Changelog wording",
    roomId: "r2",
    roles: ["mentioned", "asked"],
    startedAt: "2025-03-08T10:00:00",
    lastActivityAt: "2025-03-09T11:00:00",
    messages: 1,
    summary: null,
  }),
  episode({
    id: "e-yesterday",
    kind: "thread",
    name: "Where's staging?",
    roles: [],
    startedAt: "2025-03-11T22:00:00",
    lastActivityAt: "2025-03-11T23:10:00",
  }),
];

function renderTab(value = memoryContext({ episodes: EPISODES }), loading?: boolean) {
  const view = render(withMemory(value, <EpisodesTab loading={loading} />));
  return { ...view, value };
}

const groupNames = () => screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent);
const rowTitles = (group: string) =>
  within(screen.getByRole("region", { name: group }))
    .getAllByRole("button")
    .map((b) => b.textContent);

describe("Where it's been", () => {
  it("groups episodes by last activity, newest first, and describes each", () => {
    renderTab();
    expect(
      screen.getByText(/The huddles, threads and chats Scout was in over the last 30 days/),
    ).toHaveTextContent(
      "The huddles, threads and chats Scout was in over the last 30 days that you can read. " +
        "Every run is told about the ones the person asking can read, and can open one with recall_episode.",
    );
    expect(groupNames()).toEqual(["Today", "Yesterday", "This week", "Earlier"]);
    expect(rowTitles("Today")).toEqual(["Huddle “Release sync”"]);
    expect(rowTitles("Earlier")).toEqual(["Day in a room “Monday in #general”"]);

    const huddle = screen.getByRole("button", { name: "Huddle “Release sync”" }).closest("li")!;
    expect(huddle).toHaveTextContent("It answered");
    expect(huddle).toHaveTextContent("#general");
    expect(huddle).not.toHaveTextContent("private");
    expect(huddle).toHaveTextContent("12 Mar, 09:05–09:40");
    expect(huddle).toHaveTextContent("12 messages");
    expect(huddle).toHaveTextContent("2 decisions · 3 actions");
    expect(huddle).toHaveTextContent("1 memory learned from it");

    const thread = screen
      .getByRole("button", { name: "Thread “Changelog wording”" })
      .closest("li")!;
    expect(thread).toHaveTextContent("It asked");
    expect(thread).toHaveTextContent("#releases private");
    expect(thread).toHaveTextContent("8 Mar, 10:00 – 9 Mar, 11:00");
    expect(thread).toHaveTextContent(
      "1 message: too short to summarise, so a run reads the messages.",
    );
    expect(thread).toHaveTextContent("0 decisions · 0 actions");
    expect(thread).toHaveTextContent("0 memories learned from it");

    const quiet = screen.getByRole("button", { name: "Thread “Where's staging?”" }).closest("li")!;
    expect(quiet).toHaveTextContent("Was there");
  });

  it("opens the drawer from an episode's name, drawn as text", () => {
    const { value } = renderTab(
      memoryContext({
        episodes: [
          episode({ id: "e1", name: "<img src=x onerror=alert(1)>", summary: "<b>bold</b>" }),
        ],
      }),
    );
    const open = screen.getByRole("button", { name: "Thread “<img src=x onerror=alert(1)>”" });
    expect(document.querySelector("img, b")).toBeNull();
    expect(screen.getByText("<b>bold</b>")).toBeInTheDocument();
    fireEvent.click(open);
    expect(value.openEpisode).toHaveBeenCalledWith("e1");
  });

  it("offers kind chips with counts only when more than one kind occurs", () => {
    const { rerender, value } = renderTab();
    const chips = screen.getByRole("group", { name: "Kind" });
    expect(
      within(chips)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["All 4", "Huddles 1", "Threads 2", "Days in rooms 1"]);
    fireEvent.click(within(chips).getByRole("button", { name: "Threads 2" }));
    expect(within(chips).getByRole("button", { name: "Threads 2" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(groupNames()).toEqual(["Yesterday", "This week"]);

    // The chosen kind no longer occurs: nothing of it is left to show.
    const others = EPISODES.filter((e) => e.kind !== "thread");
    rerender(withMemory({ ...value, episodes: others }, <EpisodesTab />));
    expect(screen.getByText("Nothing of this kind in the last 30 days.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "All 2" }));
    expect(groupNames()).toEqual(["Today", "Earlier"]);

    rerender(withMemory({ ...value, episodes: [EPISODES[1]!] }, <EpisodesTab />));
    expect(screen.queryByRole("group", { name: "Kind" })).toBeNull();
  });

  it("says when it is loading and when there is nothing", () => {
    const { rerender } = renderTab(memoryContext(), true);
    expect(screen.getByText("Loading where it's been…")).toBeInTheDocument();
    rerender(withMemory(memoryContext(), <EpisodesTab />));
    expect(
      screen.getByText("Scout hasn't been in a conversation you can read in the last 30 days."),
    ).toBeInTheDocument();
  });
});

describe("summaryText", () => {
  it.each([
    ["a summary", { kind: "thread", messages: 2, summary: "Agreed." }, "Agreed."],
    [
      "a short thread",
      { kind: "thread", messages: 3, summary: null },
      "3 messages: too short to summarise, so a run reads the messages.",
    ],
    [
      "one message",
      { kind: "chat", messages: 1, summary: "  " },
      "1 message: too short to summarise, so a run reads the messages.",
    ],
    [
      "four messages",
      { kind: "thread", messages: 4, summary: null },
      "No summary yet. It's written once the conversation has been quiet a while.",
    ],
    [
      "a short huddle",
      { kind: "huddle", messages: 1, summary: null },
      "No summary yet. It's written once the conversation has been quiet a while.",
    ],
  ])("%s", (_, fields, text) => {
    expect(summaryText(fields)).toBe(text);
  });
});
