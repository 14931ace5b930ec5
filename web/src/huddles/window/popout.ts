// The huddle window's own native window: an about:blank pop-out that the main page renders
// into, with the main page's styles mirrored in and its huddle keys sent back.
import { desktop } from "../../desktop";
import { readAppearance, registerPopoutDocument } from "../../lib/appearance";

/** How the pop-out reaches the shell; tests hand in their own. */
export interface PopoutNative {
  focus(win: Window): Promise<void>;
  close(win: Window): Promise<void>;
  /** Applies the text scale to the huddle web views. */
  zoom(): void;
}

export const shellPopout: PopoutNative = {
  focus: desktop.focusHuddleWindow,
  close: desktop.closeHuddleWindow,
  zoom: () => void desktop.zoomHuddleWindows(readAppearance().textScale),
};

export interface Popout {
  win: Window;
  doc: Document;
  root: HTMLElement;
  setTitle(title: string): void;
  focus(): void;
  /** Stops the mirroring and closes the window; safe to call again. Settles once closed. */
  close(): Promise<void>;
}

export interface OpenPopoutOptions {
  /** Counts up from 1 in this page. */
  n: number;
  title: string;
  /** The user closed the window. */
  onClosed(): void;
  native?: PopoutNative;
  main?: Window;
}

export const CLOSED_CHECK_MS = 500;
// The native window settles its size and scale over its first moments.
export const ZOOM_AFTER_MS = [0, 250, 750, 1500] as const;
export const ROOT_CLASS = "hw-own-root";
export const BODY_CLASS = "hw-own-body";

function isSheet(el: Element): boolean {
  if (el.localName === "style") return true;
  const rel = el.localName === "link" ? (el.getAttribute("rel") ?? "") : "";
  return rel.toLowerCase().split(/\s+/).includes("stylesheet");
}

function copyAttributes(from: Element, to: Element, extraClass?: string): void {
  for (const { name } of [...to.attributes]) {
    if (!from.hasAttribute(name) && !(extraClass && name === "class")) to.removeAttribute(name);
  }
  for (const { name, value } of [...from.attributes]) {
    if (to.getAttribute(name) !== value) to.setAttribute(name, value);
  }
  if (extraClass) to.classList.add(extraClass);
}

function fillClone(source: Element, clone: Element): void {
  copyAttributes(source, clone);
  if (source.localName === "link") {
    const href = source.getAttribute("href");
    if (href !== null) {
      const absolute = new URL(href, source.ownerDocument.baseURI).href;
      if (clone.getAttribute("href") !== absolute) clone.setAttribute("href", absolute);
    }
  } else if (clone.textContent !== source.textContent) {
    clone.textContent = source.textContent;
  }
}

/**
 * Keeps `to` styled like `from`: the head's style sheets cloned in the same order, and the
 * html and body attributes copied (the body also keeps `bodyClass`). Returns the stop.
 */
export function mirrorStyles(from: Document, to: Document, bodyClass = BODY_CLASS): () => void {
  const clones = new Map<Element, Element>();

  const syncHead = () => {
    const sources = [...from.head.children].filter(isSheet);
    const wanted: Element[] = [];
    for (const source of sources) {
      let clone = clones.get(source);
      if (!clone) {
        clone = to.createElement(source.localName);
        clones.set(source, clone);
      }
      fillClone(source, clone);
      wanted.push(clone);
    }
    const present = new Set(sources);
    for (const [source, clone] of clones) {
      if (!present.has(source)) {
        clone.remove();
        clones.delete(source);
      }
    }
    const placed = [...to.head.children].filter((el) => wanted.includes(el));
    if (placed.length !== wanted.length || placed.some((el, i) => el !== wanted[i])) {
      for (const clone of wanted) to.head.appendChild(clone);
    }
  };
  const syncRoots = () => {
    copyAttributes(from.documentElement, to.documentElement);
    copyAttributes(from.body, to.body, bodyClass);
  };

  syncHead();
  syncRoots();
  const Observer = from.defaultView?.MutationObserver ?? MutationObserver;
  const head = new Observer(syncHead);
  head.observe(from.head, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
  });
  const roots = new Observer(syncRoots);
  roots.observe(from.documentElement, { attributes: true });
  roots.observe(from.body, { attributes: true });
  return () => {
    head.disconnect();
    roots.disconnect();
  };
}

/**
 * Ctrl or Cmd with Shift pressed in the pop-out goes to the main window as the same key-down,
 * so the huddle shortcuts work there; the main handler's preventDefault carries back.
 */
export function forwardKeys(popup: Window, main: Window): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (!(event.ctrlKey || event.metaKey) || !event.shiftKey) return;
    const Keyboard = (main as Window & { KeyboardEvent: typeof KeyboardEvent }).KeyboardEvent;
    const copy = new Keyboard("keydown", {
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      repeat: event.repeat,
      bubbles: true,
      cancelable: true,
    });
    main.dispatchEvent(copy);
    if (copy.defaultPrevented) event.preventDefault();
  };
  popup.addEventListener("keydown", onKey);
  return () => popup.removeEventListener("keydown", onKey);
}

function reachableDocument(win: Window): Document | null {
  try {
    const doc = win.document;
    return doc?.documentElement ? doc : null;
  } catch {
    // Another origin's page.
    return null;
  }
}

/** Opens the pop-out, or null when nothing opened or its document can't be reached. */
export function openPopout(options: OpenPopoutOptions): Popout | null {
  const main = options.main ?? window;
  const native = options.native ?? shellPopout;
  let win: Window | null;
  try {
    win = main.open("about:blank", `pellmora-huddle-${options.n}`, "popup=yes");
  } catch {
    win = null;
  }
  if (!win) return null;
  const doc = reachableDocument(win);
  if (!doc) {
    try {
      win.close();
    } catch {
      // Nothing more to do with it.
    }
    return null;
  }
  const popup = win;

  if (!doc.head) doc.documentElement.prepend(doc.createElement("head"));
  if (!doc.body) doc.documentElement.append(doc.createElement("body"));
  doc.title = options.title;
  doc.body.replaceChildren();
  const root = doc.createElement("div");
  root.className = ROOT_CLASS;
  doc.body.appendChild(root);

  const stops: (() => void)[] = [
    mirrorStyles(main.document, doc),
    registerPopoutDocument(doc),
    forwardKeys(popup, main),
  ];
  const zooms = ZOOM_AFTER_MS.map((ms) => main.setTimeout(native.zoom, ms));
  stops.push(() => zooms.forEach((id) => main.clearTimeout(id)));

  let done = false;
  const stop = () => {
    if (done) return false;
    done = true;
    for (const fn of stops) fn();
    return true;
  };
  const check = main.setInterval(() => {
    if (popup.closed && stop()) options.onClosed();
  }, CLOSED_CHECK_MS);
  stops.push(() => main.clearInterval(check));

  let closed: Promise<void> = Promise.resolve();
  const close = () => {
    if (stop() && !popup.closed) {
      // Whatever the shell answers, the window is no longer ours to keep.
      closed = native.close(popup).catch(() => {});
    }
    return closed;
  };
  const onPageHide = () => void close();
  main.addEventListener("pagehide", onPageHide);
  stops.push(() => main.removeEventListener("pagehide", onPageHide));

  return {
    win: popup,
    doc,
    root,
    setTitle: (title) => {
      if (doc.title !== title) doc.title = title;
    },
    focus: () => void native.focus(popup).catch(() => {}),
    close,
  };
}
