import { act, fireEvent, screen } from "@testing-library/react";
import { installFixtureList } from "../../emoji/testing";
import { lookupEmoji, setEmojiList } from "../../emoji/data";
import { readUsage } from "../../emoji/usage";
import { conversation, message } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import type { MessageRecord, Reaction } from "../types";
import { ReactionBar } from "./ReactionBar";
import { CLOSE_DELAY_MS, OPEN_DELAY_MS } from "./useHoverCard";
import { renderInWorkspace, type Mounted } from "./testing";

let stored: Map<string, string>;
let mounted: Mounted | null = null;

beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
  installFixtureList();
});

afterEach(() => {
  // Unmount first: clearing the list below would make a mounted card load the real data.
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  setStorageForTests(null);
  setEmojiList(null);
  vi.useRealTimers();
});

function withReactions(reactions: Reaction[]): MessageRecord {
  return { ...message({ roomId: "c-general", id: "msg-1" }), reactions };
}

const thumbs: Reaction = { emoji: "👍", memberIds: ["m-me", "m-rina", "a-scout"] };
const party: Reaction = {
  emoji: ":party-parrot:",
  memberIds: ["m-tomas"],
  relays: [{ id: "r-ci", name: "CI" }],
};

async function mount(reactions: Reaction[], canPost = true) {
  mounted = await renderInWorkspace(
    <ReactionBar
      message={withReactions(reactions)}
      conversation={conversation({ id: "c-general", canPost })}
    />,
    { routes: { "POST /api/messages/msg-1/reactions": { json: {} } } },
  );
  return mounted;
}

describe("the reaction bar", () => {
  it("shows each reaction in order with its count, pressed when it is mine", async () => {
    await mount([thumbs, party]);
    const buttons = screen.getAllByRole("button");
    expect(buttons.map((b) => b.getAttribute("aria-label"))).toEqual([
      "👍 3, You, Rina Solberg and 1 other",
      ":party-parrot: 2, Tomás Ek and CI",
    ]);
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual(["true", "false"]);
    expect(buttons[1]!.querySelector(".pm-emoji-custom")).toHaveAttribute(
      "data-emoji",
      "party-parrot",
    );
  });

  it("toggles through the server and counts a toned emoji as its base", async () => {
    const { fetch } = await mount([{ emoji: "👍🏽", memberIds: ["m-rina"] }]);
    fireEvent.click(screen.getByRole("button"));
    await act(async () => {});
    const sent = fetch.requests.filter((r) => r.method === "POST");
    expect(sent.map((r) => [new URL(r.url).pathname, r.body])).toEqual([
      ["/api/messages/msg-1/reactions", { emoji: "👍🏽" }],
    ]);
    expect(Object.keys(readUsage())).toEqual([lookupEmoji("👍")!.emoji]);
  });

  it("takes a reaction back without counting it as a use", async () => {
    const { fetch } = await mount([thumbs]);
    fireEvent.click(screen.getByRole("button"));
    await act(async () => {});
    expect(fetch.requests.filter((r) => r.method === "POST")).toHaveLength(1);
    expect(readUsage()).toEqual({});
  });

  it("sends nothing in a conversation the viewer only watches", async () => {
    const { fetch } = await mount([thumbs], false);
    fireEvent.click(screen.getByRole("button"));
    await act(async () => {});
    expect(fetch.requests.filter((r) => r.method === "POST")).toEqual([]);
  });

  it("shows the server's refusal as a danger toast", async () => {
    const { fetch } = await mount([thumbs]);
    fetch.routes["POST /api/messages/msg-1/reactions"] = {
      status: 403,
      json: { error: "You can't react here." },
    };
    fireEvent.click(screen.getByRole("button"));
    expect(await screen.findByRole("alert")).toHaveTextContent("You can't react here.");
  });
});

describe("the who card", () => {
  it("opens after the pointer rests and closes shortly after it leaves", async () => {
    vi.useFakeTimers();
    await mount([thumbs]);
    const button = screen.getByRole("button");
    fireEvent.pointerEnter(button);
    act(() => vi.advanceTimersByTime(OPEN_DELAY_MS - 1));
    expect(screen.queryByRole("tooltip")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole("tooltip")).toBeInTheDocument();
    expect(button).toHaveAttribute("aria-describedby", screen.getByRole("tooltip").id);

    fireEvent.pointerLeave(button);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS - 1));
    // Coming back before it closes keeps it.
    fireEvent.pointerEnter(button);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS));
    expect(screen.getByRole("tooltip")).toBeInTheDocument();
    fireEvent.pointerLeave(button);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("does not open when the pointer only passes over", async () => {
    vi.useFakeTimers();
    await mount([thumbs]);
    const button = screen.getByRole("button");
    fireEvent.pointerEnter(button);
    act(() => vi.advanceTimersByTime(200));
    fireEvent.pointerLeave(button);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it.each([
    ["scrolling", () => fireEvent.scroll(window)],
    ["resizing", () => fireEvent(window, new Event("resize"))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
  ])("opens at once on keyboard focus and closes on %s", async (_, close) => {
    await mount([thumbs]);
    act(() => screen.getByRole("button").focus());
    expect(screen.getByRole("tooltip")).toBeInTheDocument();
    act(close);
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("names up to eight people, the viewer first, with agents and relays tagged", async () => {
    const many: Reaction = {
      emoji: "👍",
      memberIds: ["m-rina", "a-scout", "m-me", "m-tomas", "m-gone1", "m-gone2"],
      relays: [
        { id: "r-1", name: "CI" },
        { id: "r-2", name: "Uptime" },
        { id: "r-3", name: "Deploys" },
      ],
    };
    await mount([many]);
    act(() => screen.getByRole("button").focus());
    const card = screen.getByRole("tooltip");
    expect(card.querySelector(".pm-reaction-card__code")).toHaveTextContent(":+1:");
    expect(card).toHaveTextContent("You, Rina Solberg and 7 others");
    const people = [...card.querySelectorAll("li")].map((li) => li.textContent);
    expect(people).toEqual([
      "You",
      "Rina Solberg",
      "Scoutagent",
      "Tomás Ek",
      "Removed member",
      "Removed member",
      "CIrelay",
      "Uptimerelay",
    ]);
    expect(card).toHaveTextContent("and 1 more");
    expect(card).toHaveTextContent("Click to take yours back");
  });

  it.each([
    [":party-parrot:", true, ":party-parrot:", null],
    ["🦄", false, "Reaction", "Click to add yours"],
  ])("shows %s as %s", async (emoji, readOnly, code, hint) => {
    await mount([{ emoji, memberIds: ["m-rina"] }], !readOnly);
    act(() => screen.getByRole("button").focus());
    const card = screen.getByRole("tooltip");
    expect(card.querySelector(".pm-reaction-card__code")).toHaveTextContent(code);
    expect(card.querySelector(".pm-reaction-card__hint")?.textContent ?? null).toBe(hint);
  });
});
