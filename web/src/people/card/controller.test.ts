import { CardController, HOVER_CLOSE_MS, HOVER_OPEN_MS } from "./controller";

// A page with a message row (author name), a mention, an agent author and a composer.
function page() {
  document.body.innerHTML = `
    <div class="pm-msg">
      <button class="pm-msg__name" data-profile-handle="Nelka">Nelka</button>
      <button class="pm-msg__name" data-profile-handle="scout">Scout</button>
      <p>Hi <span class="pm-mention" data-profile-handle="rina">@Rina</span>
         and <span class="pm-mention" data-profile-handle="scout">@scout</span></p>
      <a data-profile-handle="rina" id="plain">Rina's profile</a>
      <a data-profile-handle="a.b(" id="odd">odd</a>
    </div>
    <div class="pm-editor"><span class="pm-mention" data-profile-handle="rina">@Rina</span></div>
    <div id="card"><button id="in-card">Message</button></div>
    <button id="elsewhere">Elsewhere</button>`;
  const people: Record<string, { id: string; kind: string }> = {
    nelka: { id: "m-nelka", kind: "human" },
    rina: { id: "m-rina", kind: "human" },
    scout: { id: "a-scout", kind: "agent" },
  };
  let visible = true;
  const controller = new CardController({
    resolve: (handle, anyKind) => {
      const m = people[handle];
      return m && (anyKind || m.kind === "human") ? m.id : null;
    },
    focusVisible: () => visible,
  });
  const detach = controller.attach(document);
  const q = (selector: string) => document.querySelector<HTMLElement>(selector)!;
  const nelka = q(".pm-msg__name");
  const scoutName = q('.pm-msg__name[data-profile-handle="scout"]');
  const rina = q("p .pm-mention");
  const card = q("#card");
  // The layer sets the card while one is shown.
  controller.subscribe(() => (controller.card = controller.getSnapshot() ? card : null));
  return {
    controller,
    detach,
    q,
    nelka,
    scoutName,
    rina,
    card,
    setFocusVisible: (v: boolean) => (visible = v),
  };
}

const hover = (el: Element, pointerType = "mouse", relatedTarget: Element | null = null) =>
  el.dispatchEvent(new PointerEvent("pointerover", { bubbles: true, pointerType, relatedTarget }));
const leave = (el: Element, to: Element | null = document.body) =>
  el.dispatchEvent(new PointerEvent("pointerout", { bubbles: true, relatedTarget: to }));
const press = (el: Element) => el.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
const click = (el: Element, init: MouseEventInit = {}) =>
  el.dispatchEvent(
    new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }),
  );

let t: ReturnType<typeof page>;
beforeEach(() => {
  vi.useFakeTimers();
  t = page();
});
afterEach(() => {
  t.detach();
  vi.useRealTimers();
});

describe("opening by click", () => {
  it.each([
    ["an author name", ".pm-msg__name", "m-nelka"],
    [
      "an agent author (authors may be agents)",
      '.pm-msg__name[data-profile-handle="scout"]',
      "a-scout",
    ],
    ["a mention", "p .pm-mention", "m-rina"],
    ["any element with the attribute", "#plain", "m-rina"],
  ])("pins the card for %s", (_case, selector, memberId) => {
    click(t.q(selector));
    expect(t.controller.getSnapshot()).toMatchObject({ memberId, pinned: true });
  });

  it.each([
    ["an agent named in a mention (people only)", 'p [data-profile-handle="scout"]', {}],
    ["a handle nobody has, with pattern characters", "#odd", {}],
    ["a modified click", ".pm-msg__name", { ctrlKey: true }],
    ["a right button", ".pm-msg__name", { button: 2 }],
  ])("ignores %s", (_case, selector, init) => {
    click(t.q(selector), init);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("leaves a click something else already handled", () => {
    t.nelka.addEventListener("click", (e) => e.preventDefault());
    click(t.nelka);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("closes on a second click of the same anchor and gives focus back to it", () => {
    click(t.nelka);
    t.q("#in-card").focus();
    click(t.nelka);
    expect(t.controller.getSnapshot()).toBeNull();
    expect(document.activeElement).toBe(t.nelka);
  });

  it("turns an open hover card into a pinned one when its anchor is clicked", () => {
    hover(t.rina);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-rina", pinned: false });
    press(t.rina);
    click(t.rina);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-rina", pinned: true });
  });
});

describe("hover", () => {
  it("opens after 450 ms and closes 250 ms after the pointer leaves", () => {
    hover(t.rina);
    vi.advanceTimersByTime(HOVER_OPEN_MS - 1);
    expect(t.controller.getSnapshot()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-rina", pinned: false });
    leave(t.rina);
    vi.advanceTimersByTime(HOVER_CLOSE_MS - 1);
    expect(t.controller.getSnapshot()).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("stays open while the pointer is over the card, and closes after leaving it", () => {
    hover(t.nelka);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    leave(t.nelka, t.card);
    hover(t.card);
    vi.advanceTimersByTime(HOVER_CLOSE_MS * 4);
    expect(t.controller.getSnapshot()).not.toBeNull();
    leave(t.card, t.q("#elsewhere"));
    vi.advanceTimersByTime(HOVER_CLOSE_MS);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("cancels the close when the pointer comes back to the anchor", () => {
    hover(t.nelka);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    leave(t.nelka);
    vi.advanceTimersByTime(100);
    hover(t.nelka);
    vi.advanceTimersByTime(HOVER_CLOSE_MS * 2);
    expect(t.controller.getSnapshot()).not.toBeNull();
  });

  it("doesn't open when the pointer leaves before 450 ms", () => {
    hover(t.rina);
    vi.advanceTimersByTime(300);
    leave(t.rina);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("moves from one anchor's card to the next", () => {
    hover(t.nelka);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    leave(t.nelka, t.rina);
    hover(t.rina);
    vi.advanceTimersByTime(HOVER_OPEN_MS);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-rina", pinned: false });
  });

  it.each([
    ["by touch", () => hover(document.querySelector("p .pm-mention")!, "touch")],
    ["in the composer", () => hover(document.querySelector(".pm-editor .pm-mention")!)],
    ["on an element that only has the attribute", () => hover(document.querySelector("#plain")!)],
  ])("doesn't open %s", (_case, act) => {
    act();
    vi.advanceTimersByTime(HOVER_OPEN_MS * 2);
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("doesn't replace a pinned card", () => {
    click(t.nelka);
    hover(t.rina);
    vi.advanceTimersByTime(HOVER_OPEN_MS * 2);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-nelka", pinned: true });
  });
});

describe("keyboard focus", () => {
  it("opens a hover card on an author when focus shows, and closes when it leaves", () => {
    t.nelka.focus();
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-nelka", pinned: false });
    t.q("#elsewhere").focus();
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("doesn't open for focus from a pointer, or on mentions", () => {
    t.setFocusVisible(false);
    t.nelka.focus();
    expect(t.controller.getSnapshot()).toBeNull();
    t.setFocusVisible(true);
    t.rina.tabIndex = 0;
    t.rina.focus();
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("doesn't reopen when Escape hands focus back to the anchor", () => {
    click(t.nelka);
    t.q("#in-card").focus();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true }));
    expect(t.controller.getSnapshot()).toBeNull();
    expect(document.activeElement).toBe(t.nelka);
  });
});

describe("closing", () => {
  it("takes Escape before the page's own listeners, and only while a card is open", () => {
    const other = vi.fn();
    window.addEventListener("keydown", other);
    click(t.nelka);
    t.q("#in-card").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    expect(t.controller.getSnapshot()).toBeNull();
    expect(other).not.toHaveBeenCalled();
    t.q("#elsewhere").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    expect(other).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", other);
  });

  it("closes on a press outside the card and its anchor, and not inside them", () => {
    click(t.nelka);
    press(t.q("#in-card"));
    press(t.nelka);
    expect(t.controller.getSnapshot()).not.toBeNull();
    press(t.q("#elsewhere"));
    expect(t.controller.getSnapshot()).toBeNull();
  });

  it("opens another member's card by a click while one is open", () => {
    click(t.nelka);
    press(t.rina);
    click(t.rina);
    expect(t.controller.getSnapshot()).toMatchObject({ memberId: "m-rina", pinned: true });
  });
});
