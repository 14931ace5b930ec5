import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { CustomEmojiApi } from "../lib/api/customEmoji";
import { EMOJI_TONE_KEY, EMOJI_USAGE_KEY } from "../lib/storageKeys";
import { resetCustomEmojiForTests, replaceCustomEmoji } from "./customStore";
import { loadEmoji, setEmojiList } from "./data";
import { EmojiPicker, ADD_EMOJI_TITLE } from "./EmojiPicker";
import { fixtureList, installFixtureList } from "./testing";
import type { EmojiEntry } from "./types";

const fakeApi = {
  customEmoji: async () => [],
  addCustomEmoji: async () => ({}),
} as unknown as CustomEmojiApi;

function open(props: Partial<Parameters<typeof EmojiPicker>[0]> = {}) {
  const onPick = vi.fn();
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(<EmojiPicker onPick={onPick} onClose={onClose} {...props} />);
  const search = screen.getByRole("searchbox", { name: "Search emoji" });
  const grid = screen.getByRole("listbox", { name: "Emoji" });
  const cursorCell = () => grid.querySelector(".pm-emoji-cell--cursor");
  return { onPick, onClose, user, search, grid, cursorCell };
}

beforeEach(() => {
  localStorage.clear();
  installFixtureList();
});
afterEach(() => {
  // Unmount first: the resets below would otherwise update a mounted picker.
  cleanup();
  setEmojiList(null);
  resetCustomEmojiForTests();
});

describe("the emoji picker", () => {
  it("opens with the search field focused and no cursor", () => {
    const { search, cursorCell } = open();
    expect(search).toHaveFocus();
    expect(cursorCell()).toBeNull();
    expect(screen.getByRole("group", { name: "Getting Work Done" })).toBeInTheDocument();
  });

  it("enters the grid with ArrowDown, moves by one and by a row, and picks with Enter", async () => {
    const { user, grid, cursorCell, onPick } = open();
    await user.keyboard("{ArrowDown}");
    expect(grid).toHaveFocus();
    // The first cell of "Getting Work Done".
    expect(cursorCell()).toHaveAccessibleName("check mark button");
    expect(cursorCell()).toHaveAttribute("aria-selected", "true");
    expect(grid).toHaveAttribute("aria-activedescendant", cursorCell()!.id);
    await user.keyboard("{ArrowRight}{ArrowRight}");
    expect(cursorCell()).toHaveAccessibleName("raising hands");
    // Down keeps the column: from the third of six it lands on the third of "Smileys & People".
    await user.keyboard("{ArrowDown}");
    expect(cursorCell()).toHaveAccessibleName("eyes");
    expect(grid.querySelectorAll(".pm-emoji-cell--cursor")).toHaveLength(1);
    await user.keyboard("{Enter}");
    expect(onPick).toHaveBeenCalledWith("👀");
    expect(JSON.parse(localStorage.getItem(EMOJI_USAGE_KEY)!)).toHaveProperty("👀");
  });

  it("goes back to the search field with ArrowUp from the first row", async () => {
    const { user, search, grid } = open();
    await user.keyboard("{ArrowDown}{ArrowRight}");
    await user.keyboard("{ArrowUp}");
    expect(search).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(grid).toHaveFocus();
  });

  it("moves to the first and last cell with Home and End, and picks with Space", async () => {
    const { user, cursorCell, onPick } = open();
    await user.keyboard("{ArrowDown}{End}");
    expect(cursorCell()).toHaveAccessibleName("chequered flag");
    await user.keyboard("{Home}");
    expect(cursorCell()).toHaveAccessibleName("check mark button");
    await user.keyboard(" ");
    expect(onPick).toHaveBeenCalledWith("✅");
  });

  it("searches as you type and picks the first result with Enter", async () => {
    const { user, grid, onPick } = open();
    await user.keyboard("face");
    expect(within(grid).getByRole("group", { name: "Search results" })).toBeInTheDocument();
    expect(
      within(grid)
        .getAllByRole("option")
        .map((o) => o.getAttribute("aria-label")),
    ).toEqual(["grinning face", "face with tears of joy", "eyes", "frog"]);
    await user.keyboard("{Enter}");
    expect(onPick).toHaveBeenCalledWith("😀");
  });

  it("says when nothing matches", async () => {
    const { user, grid } = open();
    await user.keyboard("zzz");
    expect(within(grid).getByText("No emoji match “zzz”.")).toBeInTheDocument();
    await user.keyboard("{ArrowDown}");
    expect(grid).not.toHaveFocus();
  });

  it("sends letters typed in the grid to the search field and starts over without a cursor", async () => {
    const { user, search, cursorCell } = open();
    await user.keyboard("{ArrowDown}{ArrowRight}");
    await user.keyboard("fr");
    expect(search).toHaveFocus();
    expect(search).toHaveValue("fr");
    expect(cursorCell()).toBeNull();
  });

  it("clears the query on the first Escape and closes on the second", async () => {
    const { user, search, onClose } = open();
    await user.keyboard("frog{Escape}");
    expect(search).toHaveValue("");
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape in the grid", async () => {
    const { user, onClose } = open();
    await user.keyboard("{ArrowDown}{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("picks in the chosen skin tone and keeps the tone", async () => {
    const { user, onPick, grid } = open();
    await user.click(screen.getByRole("button", { name: /Skin Tone/ }));
    await user.click(screen.getByRole("radio", { name: "Dark" }));
    expect(localStorage.getItem(EMOJI_TONE_KEY)).toBe("5");
    await user.click(within(grid).getAllByRole("option", { name: "thumbs up" })[0]!);
    expect(onPick).toHaveBeenLastCalledWith("👍🏿");
    // An emoji without skins comes as it is.
    await user.click(within(grid).getAllByRole("option", { name: "frog" })[0]!);
    expect(onPick).toHaveBeenLastCalledWith("🐸");
    // The use counts for the plain thumbs up.
    expect(Object.keys(JSON.parse(localStorage.getItem(EMOJI_USAGE_KEY)!))).toContain("👍️");
  });

  it("returns a custom emoji as its code", async () => {
    replaceCustomEmoji([{ name: "shipit", url: "https://e.example/s.png" }]);
    const { user, onPick } = open();
    await user.keyboard("shipit{Enter}");
    expect(onPick).toHaveBeenCalledWith(":shipit:");
  });

  it("shows the cursor entry in the footer, otherwise Add Emoji and the skin tone", async () => {
    const { user } = open({ canAdd: false, addReason: "File storage isn't set up." });
    const add = screen.getByRole("button", { name: "Add Emoji" });
    expect(add).toBeDisabled();
    expect(add).toHaveAttribute("title", "File storage isn't set up.");
    await user.keyboard("{ArrowDown}");
    expect(screen.getByText(":white_check_mark:")).toBeInTheDocument();
    expect(screen.getByText("check mark button", { selector: "span" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add Emoji" })).toBeNull();
  });

  it("offers adding when allowed and a client is given", () => {
    open({ canAdd: true, api: fakeApi });
    const add = screen.getByRole("button", { name: "Add Emoji" });
    expect(add).toBeEnabled();
    expect(add).toHaveAttribute("title", ADD_EMOJI_TITLE);
    expect(
      screen.getByText("No custom emoji yet. Add one with Add Emoji below."),
    ).toBeInTheDocument();
  });

  it("moves between tabs with wrap-around and clears the query for a category tab", async () => {
    const { user, search } = open();
    const tabs = screen.getByRole("tablist", { name: "Emoji categories" });
    const tab = (name: string) => within(tabs).getByRole("tab", { name });
    expect(tab("Search and frequently used")).toHaveAttribute("aria-selected", "true");
    await user.keyboard("frog");
    await user.click(tab("Nature"));
    expect(search).toHaveValue("");
    expect(tab("Nature")).toHaveAttribute("aria-selected", "true");
    await user.keyboard("{ArrowRight}");
    expect(tab("Food & Drink")).toHaveFocus();
    expect(tab("Food & Drink")).toHaveAttribute("aria-selected", "true");
    await user.click(tab("Search and frequently used"));
    expect(search).toHaveFocus();
    await user.click(tab("Search and frequently used"));
    await user.keyboard("{Tab}");
    tab("Search and frequently used").focus();
    await user.keyboard("{ArrowLeft}");
    expect(tab("Custom")).toHaveFocus();
    expect(tab("Custom")).toHaveAttribute("aria-selected", "true");
  });

  it("scrolls a chosen tab's section to 4 pixels below the top, and the tab follows the scroll", async () => {
    // jsdom lays nothing out: give each section a top, 100 pixels apart.
    const tops = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetTop")!;
    Object.defineProperty(HTMLElement.prototype, "offsetTop", {
      configurable: true,
      get(this: HTMLElement) {
        const all = [...(this.parentElement?.querySelectorAll(":scope > [data-section]") ?? [])];
        return Math.max(0, all.indexOf(this)) * 100;
      },
    });
    try {
      const { user, grid } = open();
      const tab = (name: string) => screen.getByRole("tab", { name });
      // Sections: Getting Work Done 0, Smileys 100, Nature 200, Food 300 …
      await user.click(tab("Food & Drink"));
      expect(grid.scrollTop).toBe(296);
      grid.scrollTop = 190;
      fireEvent.scroll(grid);
      expect(tab("Nature")).toHaveAttribute("aria-selected", "true");
      grid.scrollTop = 187;
      fireEvent.scroll(grid);
      expect(tab("Smileys & People")).toHaveAttribute("aria-selected", "true");
      // A new list (a query) starts at the top.
      await user.type(screen.getByRole("searchbox"), "f");
      expect(grid.scrollTop).toBe(0);
    } finally {
      Object.defineProperty(HTMLElement.prototype, "offsetTop", tops);
    }
  });

  it("shows Frequently Used from the uses stored when it opened", () => {
    localStorage.setItem(
      EMOJI_USAGE_KEY,
      JSON.stringify({
        "🐸": { count: 3, last: Date.now() },
        "🍕": { count: 9, last: Date.now() },
      }),
    );
    open();
    const frequent = screen.getByRole("group", { name: "Frequently Used" });
    expect(
      within(frequent)
        .getAllByRole("option")
        .map((o) => o.getAttribute("aria-label")),
    ).toEqual(["pizza", "frog"]);
  });
});

describe("before the emoji data has loaded", () => {
  it("says it is loading, then shows the list", async () => {
    setEmojiList(null);
    render(<EmojiPicker onPick={() => {}} onClose={() => {}} />);
    expect(screen.getByRole("status")).toHaveTextContent("Loading emoji…");
    await act(async () => {
      await loadEmoji();
    });
    expect(screen.getByRole("listbox", { name: "Emoji" })).toBeInTheDocument();
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("a list far longer than the view", () => {
  // 126 people (blocks of 36, 36, 36 and 18), 51 nature, 41 flags and the fixture's others.
  const many = (group: EmojiEntry["group"], n: number): EmojiEntry[] =>
    Array.from({ length: n }, (_, i) => ({
      emoji: `${group}-${i}`,
      name: `${group} ${i}`,
      shortcodes: [],
      keywords: [],
      group,
    }));

  const names = (grid: HTMLElement) =>
    within(grid)
      .getAllByRole("option")
      .map((o) => o.getAttribute("aria-label"));

  beforeEach(() => {
    setEmojiList([
      ...fixtureList(),
      ...many("people", 120),
      ...many("nature", 50),
      ...many("flags", 40),
    ]);
  });

  // jsdom lays nothing out: a grid 300 pixels high with titles of 30 (cells have their exact
  // height without measuring).
  function laidOut() {
    const height = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
    const offset = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
    Object.defineProperty(Element.prototype, "clientHeight", {
      configurable: true,
      get(this: Element) {
        return this.classList.contains("pm-emoji-grid") ? 300 : 0;
      },
    });
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains("pm-emoji-section__title") ? 30 : 0;
      },
    });
    return () => {
      Object.defineProperty(Element.prototype, "clientHeight", height);
      Object.defineProperty(HTMLElement.prototype, "offsetHeight", offset);
    };
  }
  const scrollTo = (grid: HTMLElement, top: number) => {
    grid.scrollTop = top;
    fireEvent.scroll(grid);
  };
  const gaps = (grid: HTMLElement) =>
    [...grid.querySelectorAll<HTMLElement>(".pm-emoji-grid__gap")].map((g) => g.style.height);

  it("mounts the lines near the view and holds the place of the others as it scrolls", () => {
    const restore = laidOut();
    try {
      const { grid } = open();
      // Getting Work Done (30 + 37) and People (30 + 4 blocks to 615): within two screens.
      expect(names(grid)).toHaveLength(6 + 126);
      expect(names(grid)).toContain("people 119");
      expect(screen.queryByRole("group", { name: "Nature" })).toBeNull();
      expect(gaps(grid)).toHaveLength(1);

      // Near the end: People is gone, Flags is mounted under its title, space held above.
      scrollTo(grid, 1000);
      expect(names(grid)).not.toContain("people 0");
      expect(names(grid)).toEqual(expect.arrayContaining(["flags 0", "flags 39"]));
      expect(screen.getByRole("group", { name: "Flags" })).toBeInTheDocument();
      expect(parseFloat(gaps(grid)[0]!)).toBeGreaterThan(300);

      scrollTo(grid, 0);
      expect(names(grid)).toContain("people 0");
      expect(names(grid)).not.toContain("flags 39");
    } finally {
      restore();
    }
  });

  it("keeps the cursor's cell mounted and named when the grid scrolls away from it", async () => {
    const restore = laidOut();
    try {
      const { user, grid, cursorCell } = open();
      await user.keyboard("{ArrowDown}{End}");
      expect(cursorCell()).toHaveAccessibleName("flags 39");
      expect(cursorCell()).toHaveAttribute("aria-posinset", "41");
      expect(cursorCell()).toHaveAttribute("aria-setsize", "41");
      scrollTo(grid, 0);
      expect(names(grid)).toContain("people 0");
      expect(cursorCell()).toHaveAccessibleName("flags 39");
      expect(grid).toHaveAttribute("aria-activedescendant", cursorCell()!.id);
      // Home from there mounts the first cell again.
      scrollTo(grid, 1000);
      await user.keyboard("{Home}");
      expect(cursorCell()).toHaveAccessibleName("check mark button");
    } finally {
      restore();
    }
  });

  it("draws the block the cursor moves into", async () => {
    const { user, grid, cursorCell, onPick } = open();
    await user.keyboard("{ArrowDown}{End}");
    expect(cursorCell()).toHaveAccessibleName("flags 39");
    expect(grid).toHaveAttribute("aria-activedescendant", cursorCell()!.id);
    // The last row of Flags is its second block; the row above is in the first, also held.
    await user.keyboard("{ArrowUp}");
    expect(cursorCell()).toHaveAccessibleName("flags 30");
    expect(grid.querySelectorAll(".pm-emoji-cell--cursor")).toHaveLength(1);
    await user.keyboard("{Enter}");
    expect(onPick).toHaveBeenCalledWith("flags-30");
  });

  it("draws the section a tab scrolls to", async () => {
    const { user, grid } = open();
    await user.click(screen.getByRole("tab", { name: "Flags" }));
    expect(names(grid)).toEqual(expect.arrayContaining(["chequered flag", "flags 0", "flags 39"]));
  });

  it("mounts every line where the grid has no size to tell which are in view", () => {
    const { grid } = open();
    expect(names(grid)).toHaveLength(6 + 126 + 51 + 1 + 1 + 1 + 1 + 1 + 41);
  });
});
