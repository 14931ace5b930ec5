import {
  FIND_FIRST_MS,
  FIND_HIGHLIGHT_MS,
  FIND_PIN_MS,
  FIND_RETRY_MS,
  FIND_TRIES,
  holderOf,
  locate,
  startFind,
} from "./find";

function page(html: string): HTMLElement {
  const scroller = document.createElement("div");
  scroller.innerHTML = `<div>${html}</div>`;
  document.body.append(scroller);
  return scroller;
}

afterEach(() => {
  document.body.innerHTML = "";
  vi.useRealTimers();
});

describe("locating a find", () => {
  it("finds a part by its key", () => {
    const root = page(
      `<div data-settings-part="workspace:members"></div><div data-settings-part="workspace:invitations" id="inv"></div>`,
    );
    expect(locate(root, "part:workspace:invitations")?.id).toBe("inv");
    expect(locate(root, "part:workspace:email")).toBeNull();
  });

  it("prefers a title equal to the text over one starting with it, ignoring case", () => {
    const root = page(
      `<h3 id="long">Font size</h3><section><label id="exact">font</label></section>`,
    );
    expect(locate(root, "Font")?.id).toBe("exact");
    expect(locate(root, "Font s")?.id).toBe("long");
  });

  it("falls back to a button or a labelled control", () => {
    const root = page(
      `<p>Sign out of here</p><button id="b">Sign out</button><div role="radiogroup" aria-label="Colour mode" id="r"></div>`,
    );
    expect(locate(root, "Sign out")?.id).toBe("b");
    expect(locate(root, "Colour mode")?.id).toBe("r");
    expect(locate(root, "Nothing here")).toBeNull();
  });

  it("scrolls the nearest group, field or row rather than the title", () => {
    const root = page(
      `<section data-settings-group id="g"><h3 data-settings-group-title>Preferences</h3></section>`,
    );
    expect(holderOf(locate(root, "Preferences")!).id).toBe("g");
  });
});

describe("finding on the page", () => {
  it("retries while the page loads, then highlights for a while", () => {
    vi.useFakeTimers();
    const scroller = page("");
    const stop = startFind({ scroller, find: "Theme", reducedMotion: true });
    vi.advanceTimersByTime(FIND_FIRST_MS + FIND_RETRY_MS * 3);
    const group = document.createElement("section");
    group.setAttribute("data-settings-group", "");
    group.innerHTML = "<h3>Theme</h3>";
    scroller.firstElementChild!.append(group);
    vi.advanceTimersByTime(FIND_RETRY_MS);
    expect(group.dataset.settingsFound).toBe("1");
    vi.advanceTimersByTime(FIND_HIGHLIGHT_MS);
    expect(group.dataset.settingsFound).toBeUndefined();
    stop();
  });

  it("gives up after its tries", () => {
    vi.useFakeTimers();
    const scroller = page("");
    startFind({ scroller, find: "Theme", reducedMotion: true });
    vi.advanceTimersByTime(FIND_FIRST_MS + FIND_RETRY_MS * (FIND_TRIES - 1));
    expect(vi.getTimerCount()).toBe(0);
  });

  it("keeps the found part at the top until the user moves or time runs out", () => {
    vi.useFakeTimers();
    const observers: { cb: () => void; disconnected: boolean }[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        entry = { cb: () => {}, disconnected: false };
        constructor(cb: () => void) {
          this.entry.cb = cb;
          observers.push(this.entry);
        }
        observe() {}
        disconnect() {
          this.entry.disconnected = true;
        }
      },
    );
    const scroller = page(`<div data-settings-part="account:usage"></div>`);
    const part = scroller.querySelector<HTMLElement>("[data-settings-part]")!;
    let top = 500;
    vi.spyOn(part, "getBoundingClientRect").mockImplementation(() => ({ top }) as DOMRect);
    startFind({ scroller, find: "part:account:usage", reducedMotion: true });
    vi.advanceTimersByTime(FIND_FIRST_MS);
    expect(scroller.scrollTop).toBe(500);
    // The page above grows: the part is put back at the top.
    top = 120;
    observers[0]!.cb();
    expect(scroller.scrollTop).toBe(620);
    scroller.dispatchEvent(new Event("pointerdown"));
    expect(observers[0]!.disconnected).toBe(true);

    // A key pressed with the focus outside the page counts as moving too.
    startFind({ scroller, find: "part:account:usage", reducedMotion: true });
    vi.advanceTimersByTime(FIND_FIRST_MS);
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "PageDown", bubbles: true }));
    expect(observers[1]!.disconnected).toBe(true);

    startFind({ scroller, find: "part:account:usage", reducedMotion: true });
    vi.advanceTimersByTime(FIND_FIRST_MS + FIND_PIN_MS);
    expect(observers[2]!.disconnected).toBe(true);
    vi.unstubAllGlobals();
  });

  it("stops looking when cancelled", () => {
    vi.useFakeTimers();
    const scroller = page("<h2>Theme</h2>");
    const stop = startFind({ scroller, find: "Theme", reducedMotion: true });
    stop();
    vi.advanceTimersByTime(FIND_FIRST_MS);
    expect(scroller.querySelector("[data-settings-found]")).toBeNull();
  });
});
