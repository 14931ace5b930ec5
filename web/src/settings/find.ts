// Finding a part or a field on a settings page after navigating to it from search.

export const FIND_FIRST_MS = 40;
export const FIND_RETRY_MS = 80;
export const FIND_TRIES = 25;
export const FIND_PIN_MS = 3_000;
export const FIND_HIGHLIGHT_MS = 1_800;

const TITLES = [
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "legend",
  "label",
  "[data-settings-row-title]",
  "[data-settings-group-title]",
  ".pm-field__label",
  ".pm-toggle__label",
].join(",");
const CONTROLS = "button, [role=radiogroup], [aria-label]";
const HOLDERS =
  "[data-settings-part], [data-settings-group], .pm-field, .pm-toggle, [data-settings-row], section";

const textOf = (el: Element) => (el.textContent ?? "").trim().toLowerCase();

/** The element a find names inside the page, or null while it isn't drawn yet. */
export function locate(root: ParentNode, find: string): HTMLElement | null {
  if (find.startsWith("part:")) {
    const key = find.slice(5);
    for (const el of root.querySelectorAll<HTMLElement>("[data-settings-part]")) {
      if (el.dataset.settingsPart === key) return el;
    }
    return null;
  }
  const q = find.trim().toLowerCase();
  if (!q) return null;
  const titles = [...root.querySelectorAll<HTMLElement>(TITLES)];
  const exact =
    titles.find((el) => textOf(el) === q) ?? titles.find((el) => textOf(el).startsWith(q));
  if (exact) return exact;
  return (
    [...root.querySelectorAll<HTMLElement>(CONTROLS)].find(
      (el) => textOf(el) === q || (el.getAttribute("aria-label") ?? "").trim().toLowerCase() === q,
    ) ?? null
  );
}

/** What is scrolled to the top: the nearest part, group, field, row or section. */
export function holderOf(el: HTMLElement): HTMLElement {
  if (el.matches("[data-settings-part]")) return el;
  return el.closest<HTMLElement>(HOLDERS) ?? el;
}

export interface FindClock {
  setTimeout(fn: () => void, ms: number): number;
  clearTimeout(id: number): void;
}

export interface FindOptions {
  /** The scrolling content area. */
  scroller: HTMLElement;
  find: string;
  reducedMotion: boolean;
  clock?: FindClock;
}

const browserClock: FindClock = {
  setTimeout: (fn, ms) => window.setTimeout(fn, ms),
  clearTimeout: (id) => window.clearTimeout(id),
};

function scrollToTop(scroller: HTMLElement, el: HTMLElement, smooth: boolean) {
  const top = el.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  const to = scroller.scrollTop + top;
  if (typeof scroller.scrollTo === "function") {
    scroller.scrollTo({ top: to, behavior: smooth ? "smooth" : "auto" });
  } else {
    scroller.scrollTop = to;
  }
}

const USER_MOVES = ["wheel", "touchstart", "pointerdown"] as const;

/**
 * Looks for the find soon after the page is drawn and then a few more times while it loads;
 * scrolls what it names to the top, keeps it there while the page above it settles, and
 * highlights it. Returns a function that stops everything.
 */
export function startFind({
  scroller,
  find,
  reducedMotion,
  clock = browserClock,
}: FindOptions): () => void {
  const timers = new Set<number>();
  const cleanups: (() => void)[] = [];
  let stopped = false;
  const later = (fn: () => void, ms: number) => {
    const id = clock.setTimeout(() => {
      timers.delete(id);
      fn();
    }, ms);
    timers.add(id);
  };

  const found = (target: HTMLElement) => {
    const holder = holderOf(target);
    scrollToTop(scroller, holder, !reducedMotion);
    holder.dataset.settingsFound = "1";
    later(() => delete holder.dataset.settingsFound, FIND_HIGHLIGHT_MS);

    let pinned = true;
    // A key pressed anywhere counts: the page scrolls from the keyboard without focus inside it.
    const doc = scroller.ownerDocument;
    const unpin = () => {
      if (!pinned) return;
      pinned = false;
      observer?.disconnect();
      for (const type of USER_MOVES) scroller.removeEventListener(type, unpin);
      doc.removeEventListener("keydown", unpin, true);
    };
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            if (pinned) scrollToTop(scroller, holder, false);
          });
    observer?.observe(scroller.firstElementChild ?? scroller);
    for (const type of USER_MOVES) scroller.addEventListener(type, unpin, { passive: true });
    doc.addEventListener("keydown", unpin, true);
    later(unpin, FIND_PIN_MS);
    cleanups.push(unpin, () => delete holder.dataset.settingsFound);
  };

  let tries = 0;
  const attempt = () => {
    if (stopped) return;
    tries += 1;
    const target = locate(scroller, find);
    if (target) found(target);
    else if (tries < FIND_TRIES) later(attempt, FIND_RETRY_MS);
  };
  later(attempt, FIND_FIRST_MS);

  return () => {
    stopped = true;
    for (const id of timers) clock.clearTimeout(id);
    timers.clear();
    for (const fn of cleanups) fn();
  };
}
