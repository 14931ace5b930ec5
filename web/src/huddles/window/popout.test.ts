import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetAppliedForTests } from "../../lib/appearance";
import {
  CLOSED_CHECK_MS,
  forwardKeys,
  mirrorStyles,
  openPopout,
  type PopoutNative,
} from "./popout";

type WithEvents = Window & { KeyboardEvent: typeof KeyboardEvent };

// A same-origin about:blank window, as the shell's pop-out is.
function blankWindow(): WithEvents {
  const frame = document.createElement("iframe");
  document.body.appendChild(frame);
  return frame.contentWindow as WithEvents;
}

function sheets(doc: Document): string[] {
  return [...doc.head.children].map((el) =>
    el.localName === "link" ? `link ${el.getAttribute("href")}` : `style ${el.textContent}`,
  );
}

function fakeNative() {
  const native = {
    zooms: 0,
    focus: vi.fn(async (_win: Window) => {}),
    close: vi.fn(async (_win: Window) => {}),
    zoom: () => {
      native.zooms += 1;
    },
  };
  return native satisfies PopoutNative;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
  for (const { name } of [...document.documentElement.attributes]) {
    document.documentElement.removeAttribute(name);
  }
  resetAppliedForTests();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const abs = (path: string) => new URL(path, document.baseURI).href;

describe("mirrorStyles", () => {
  it("clones the head's sheets in order and follows additions, removals, text and order", async () => {
    document.head.innerHTML =
      '<style id="a">.a{}</style><meta charset="utf-8">' +
      '<link rel="stylesheet" href="/assets/main.css"><link rel="icon" href="/x.png">';
    const target = blankWindow().document;
    target.head.innerHTML = "<title>Huddle</title>";
    const stop = mirrorStyles(document, target);
    const mirrored = () => sheets(target).filter((line) => !line.startsWith("style Huddle"));
    expect(mirrored()).toEqual(["style .a{}", `link ${abs("/assets/main.css")}`]);
    expect(target.title).toBe("Huddle");

    const late = document.createElement("style");
    late.textContent = ".late{}";
    document.head.appendChild(late);
    document.getElementById("a")!.textContent = ".a{color:red}";
    await flush();
    expect(mirrored()).toEqual([
      "style .a{color:red}",
      `link ${abs("/assets/main.css")}`,
      "style .late{}",
    ]);

    document.head.prepend(late);
    document.head.querySelector("link[rel=stylesheet]")!.remove();
    await flush();
    expect(mirrored()).toEqual(["style .late{}", "style .a{color:red}"]);

    stop();
    late.remove();
    await flush();
    expect(mirrored()).toEqual(["style .late{}", "style .a{color:red}"]);
  });

  it("copies the html and body attributes, removing missing ones, and keeps its body class", async () => {
    const root = document.documentElement;
    root.setAttribute("data-theme", "dark");
    root.setAttribute("style", "--ts: 1.25;");
    document.body.className = "pm-app";
    const target = blankWindow().document;
    target.documentElement.setAttribute("data-stale", "x");
    const stop = mirrorStyles(document, target);
    expect(target.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(target.documentElement.getAttribute("style")).toBe("--ts: 1.25;");
    expect(target.documentElement.hasAttribute("data-stale")).toBe(false);
    expect(target.body.className).toBe("pm-app hw-own-body");

    root.setAttribute("data-theme", "light");
    root.removeAttribute("style");
    document.body.className = "";
    await flush();
    expect(target.documentElement.getAttribute("data-theme")).toBe("light");
    expect(target.documentElement.hasAttribute("style")).toBe(false);
    expect(target.body.className).toBe("hw-own-body");
    stop();
  });
});

describe("forwardKeys", () => {
  it.each<[string, KeyboardEventInit, boolean]>([
    ["Ctrl+Shift+Space", { key: " ", code: "Space", ctrlKey: true, shiftKey: true }, true],
    ["Cmd+Shift+H", { key: "H", code: "KeyH", metaKey: true, shiftKey: true }, true],
    ["Ctrl+H", { key: "h", code: "KeyH", ctrlKey: true }, false],
    ["Shift+H", { key: "H", code: "KeyH", shiftKey: true }, false],
  ])("%s", (_name, init, forwarded) => {
    const popup = blankWindow();
    const seen: KeyboardEvent[] = [];
    const onMain = (event: KeyboardEvent) => {
      seen.push(event);
      event.preventDefault();
    };
    window.addEventListener("keydown", onMain);
    const stop = forwardKeys(popup, window);
    const pressed = new popup.KeyboardEvent("keydown", {
      ...init,
      cancelable: true,
      bubbles: true,
    });
    popup.document.body.dispatchEvent(pressed);
    window.removeEventListener("keydown", onMain);
    stop();

    expect(seen).toHaveLength(forwarded ? 1 : 0);
    expect(pressed.defaultPrevented).toBe(forwarded);
    if (forwarded) {
      const [copy] = seen;
      expect(copy).toMatchObject({
        type: "keydown",
        key: init.key,
        code: init.code,
        ctrlKey: !!init.ctrlKey,
        metaKey: !!init.metaKey,
        shiftKey: true,
        altKey: false,
      });
    }
  });

  it("leaves the key alone when the main window doesn't prevent it", () => {
    const popup = blankWindow();
    const stop = forwardKeys(popup, window);
    const pressed = new popup.KeyboardEvent("keydown", {
      key: "K",
      code: "KeyK",
      ctrlKey: true,
      shiftKey: true,
      cancelable: true,
      bubbles: true,
    });
    popup.document.body.dispatchEvent(pressed);
    stop();
    expect(pressed.defaultPrevented).toBe(false);
  });
});

describe("openPopout", () => {
  function opening(result: () => Window | null) {
    const open = vi.spyOn(window, "open").mockImplementation(result);
    const native = fakeNative();
    const onClosed = vi.fn();
    const popout = openPopout({ n: 3, title: "Huddle in #design", onClosed, native });
    return { open, native, onClosed, popout };
  }

  it("opens a named about:blank pop-out with one root, its title and the mirrored styles", () => {
    document.head.innerHTML = "<style>.x{}</style>";
    const { open, popout } = opening(blankWindow);
    expect(open).toHaveBeenCalledWith("about:blank", "pellmora-huddle-3", "popup=yes");
    expect(popout).not.toBeNull();
    const doc = popout!.doc;
    expect(doc.title).toBe("Huddle in #design");
    expect([...doc.body.children]).toEqual([popout!.root]);
    expect(popout!.root.className).toBe("hw-own-root");
    expect(doc.body.classList.contains("hw-own-body")).toBe(true);
    expect(sheets(doc)).toContain("style .x{}");
    popout!.setTitle("Huddle");
    expect(doc.title).toBe("Huddle");
    popout!.close();
  });

  it.each([
    ["nothing opens", () => null],
    [
      "opening throws",
      () => {
        throw new Error("blocked");
      },
    ],
    [
      "its document can't be reached",
      () => {
        const win = blankWindow();
        Object.defineProperty(win, "document", {
          get() {
            throw new DOMException("Blocked a frame", "SecurityError");
          },
        });
        return win;
      },
    ],
  ])("gives null when %s", (_name, result) => {
    expect(opening(result).popout).toBeNull();
  });

  it("tells when the user closed it, once, and then stops forwarding keys", () => {
    vi.useFakeTimers();
    let closed = false;
    const { onClosed, native, popout } = opening(() => {
      const win = blankWindow();
      Object.defineProperty(win, "closed", { get: () => closed });
      return win;
    });
    vi.advanceTimersByTime(CLOSED_CHECK_MS * 3);
    expect(onClosed).not.toHaveBeenCalled();
    closed = true;
    vi.advanceTimersByTime(CLOSED_CHECK_MS);
    vi.advanceTimersByTime(CLOSED_CHECK_MS * 3);
    expect(onClosed).toHaveBeenCalledTimes(1);

    // Already gone: nothing native to close.
    popout!.close();
    expect(native.close).not.toHaveBeenCalled();
  });

  it("applies the text-scale zoom a few times as the window settles", () => {
    vi.useFakeTimers();
    const { native, popout } = opening(blankWindow);
    vi.advanceTimersByTime(0);
    expect(native.zooms).toBe(1);
    vi.advanceTimersByTime(1500);
    expect(native.zooms).toBe(4);
    popout!.close();
  });

  it("closes through the shell once, stops mirroring and ignores a failing close", async () => {
    const { native, popout } = opening(blankWindow);
    native.close.mockRejectedValueOnce("no window");
    popout!.close();
    popout!.close();
    expect(native.close).toHaveBeenCalledTimes(1);
    document.head.innerHTML = "<style>.after{}</style>";
    await flush();
    expect(sheets(popout!.doc)).not.toContain("style .after{}");
  });

  it("closes when the main page is hidden", () => {
    const { native } = opening(blankWindow);
    window.dispatchEvent(new Event("pagehide"));
    expect(native.close).toHaveBeenCalledTimes(1);
  });

  it("focuses through the shell", () => {
    const { native, popout } = opening(blankWindow);
    popout!.focus();
    expect(native.focus).toHaveBeenCalledWith(popout!.win);
    popout!.close();
  });
});
