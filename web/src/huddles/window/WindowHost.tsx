// Puts the huddle window where it goes: floating over the page (dragged by its header, its
// place remembered), filling the app, or in its own native window in the desktop shell.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent,
} from "react";
import { createPortal } from "react-dom";
import { desktop } from "../../desktop";
import { readStored, writeStored } from "../../lib/prefs/storage";
import { HUDDLE_WINDOW_KEY } from "../../lib/storageKeys";
import { PopoutDocumentProvider } from "../../ui/popout";
import { ToastProvider } from "../../ui/Toast";
import { useHuddlesMaybe, type HuddlesValue } from "../provider";
import { useCurrentPlace } from "./HuddleBar";
import { HuddleWindow, type HeaderHandlers, type WindowMode } from "./HuddleWindow";
import {
  clampPlacement,
  defaultPlacement,
  draggedPlacement,
  parsePlacement,
  type Placement,
} from "./placement";
import { openPopout, type Popout, type PopoutNative } from "./popout";
import "./host.css";

export interface HuddleWindowHostProps {
  /** Whether the window gets its own native window; the desktop shell's by default. */
  popOut?: boolean;
  /** For tests: how the pop-out reaches the shell. */
  native?: PopoutNative;
}

const FLOATING: CSSProperties = {
  position: "fixed",
  width: "min(520px, calc(100vw - 32px))",
  height: "min(400px, calc(100vh - 32px))",
  zIndex: 36,
};
const EXPANDED: CSSProperties = { position: "fixed", inset: 16, zIndex: 36 };

// Pop-outs are numbered for the life of the page.
let popouts = 0;
let closing: Promise<void> | null = null;

function storedPlacement(): Placement {
  return parsePlacement(readStored(HUDDLE_WINDOW_KEY)) ?? defaultPlacement(window.innerHeight);
}

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
}

/** The pop-out's title: "Huddle in {where}", or "Huddle" when the place isn't known. */
function usePopoutTitle(huddles: HuddlesValue | null): string {
  const where = useCurrentPlace(huddles?.current ?? null);
  return !huddles?.current || where === "a huddle" ? "Huddle" : `Huddle in ${where}`;
}

/** The pop-out while it is wanted; null before it opens, after it closes or when it failed. */
function usePopout(
  wanted: boolean,
  huddles: HuddlesValue | null,
  title: string,
  onFailed: () => void,
  native: PopoutNative | undefined,
): Popout | null {
  const [popout, setPopout] = useState<Popout | null>(null);
  const latest = useRef({ huddles, title, onFailed });
  useLayoutEffect(() => {
    latest.current = { huddles, title, onFailed };
  });
  const attach = huddles?.attachOwnWindow;

  useEffect(() => {
    if (!wanted) return;
    let cancelled = false;
    let opened: Popout | null = null;
    const start = () => {
      if (cancelled) return;
      popouts += 1;
      opened = openPopout({
        n: popouts,
        title: latest.current.title,
        native,
        onClosed: () => {
          setPopout(null);
          attach?.(null);
          latest.current.huddles?.hideWindow();
        },
      });
      if (!opened) {
        latest.current.onFailed();
        return;
      }
      setPopout(opened);
      attach?.({ focus: opened.focus });
    };
    // The shell's close takes every huddle window: a new one waits until it's done.
    if (closing) void closing.then(start);
    else start();
    return () => {
      cancelled = true;
      if (!opened) return;
      const done = opened.close().finally(() => {
        if (closing === done) closing = null;
      });
      closing = done;
      setPopout(null);
      attach?.(null);
    };
  }, [wanted, attach, native]);

  useEffect(() => popout?.setTitle(title), [popout, title]);
  return popout;
}

const INTERACTIVE = "button, a, input, select, textarea, [role='button']";

export function HuddleWindowHost({ popOut = desktop.inShell, native }: HuddleWindowHostProps) {
  const huddles = useHuddlesMaybe();
  const huddleId = huddles?.current?.id ?? null;
  const shown = !!huddles?.current && !!huddles.media && huddles.windowOpen;

  // An opening that failed keeps this huddle's window floating.
  const [failedFor, setFailedFor] = useState<string | null>(null);
  const title = usePopoutTitle(huddles);
  const wantsPopout = shown && popOut && failedFor !== huddleId;
  const onFailed = useCallback(() => setFailedFor(huddleId), [huddleId]);
  const popout = usePopout(wantsPopout, huddles, title, onFailed, native);

  const expanded = !!huddles?.expanded;
  const mode: WindowMode = expanded ? "expanded" : "floating";
  const floating = shown && !wantsPopout && mode === "floating";

  const [at, setAt] = useState(storedPlacement);
  const atRef = useRef(at);
  const place = useCallback((next: Placement) => {
    atRef.current = next;
    setAt(next);
  }, []);
  const frameRef = useRef<HTMLElement | null>(null);
  const drag = useRef<{ id: number; from: Placement; start: { x: number; y: number } } | null>(
    null,
  );

  const clamp = useCallback((next: Placement) => {
    const frame = frameRef.current;
    if (!frame) return next;
    const { width, height } = frame.getBoundingClientRect();
    return clampPlacement(next, { width, height }, viewport());
  }, []);

  // Pulled back into view when it shows, when it changes size (its side pane opened) and
  // whenever the main window is resized.
  useLayoutEffect(() => {
    if (!floating) return;
    const pull = () => place(clamp(atRef.current));
    pull();
    window.addEventListener("resize", pull);
    const frame = frameRef.current;
    const observer =
      frame && typeof ResizeObserver !== "undefined" ? new ResizeObserver(pull) : null;
    if (frame) observer?.observe(frame);
    return () => {
      window.removeEventListener("resize", pull);
      observer?.disconnect();
    };
  }, [floating, clamp, place]);

  const setExpanded = huddles?.setExpanded;
  const header: HeaderHandlers = {
    onDoubleClick: () => setExpanded?.(!expanded),
  };
  if (floating) {
    header.onPointerDown = (event: PointerEvent<HTMLElement>) => {
      if (event.button !== 0 || (event.target as Element).closest(INTERACTIVE)) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      drag.current = {
        id: event.pointerId,
        from: atRef.current,
        start: { x: event.clientX, y: event.clientY },
      };
    };
    header.onPointerMove = (event: PointerEvent<HTMLElement>) => {
      const d = drag.current;
      if (!d || d.id !== event.pointerId) return;
      place(clamp(draggedPlacement(d.from, d.start, { x: event.clientX, y: event.clientY })));
    };
    const release = (event: PointerEvent<HTMLElement>) => {
      const d = drag.current;
      if (!d || d.id !== event.pointerId) return;
      drag.current = null;
      if (event.currentTarget.hasPointerCapture?.(event.pointerId)) {
        event.currentTarget.releasePointerCapture(event.pointerId);
      }
      writeStored(HUDDLE_WINDOW_KEY, JSON.stringify(atRef.current));
    };
    header.onPointerUp = release;
    header.onPointerCancel = release;
  }

  if (!shown || !huddles) return null;
  if (wantsPopout) {
    if (!popout) return null;
    return createPortal(
      <PopoutDocumentProvider value={{ doc: popout.doc, win: popout.win }}>
        <ToastProvider>
          <HuddleWindow mode="own" onGoTo={desktop.openMainWindow} />
        </ToastProvider>
      </PopoutDocumentProvider>,
      popout.root,
    );
  }
  const style = floating ? { ...FLOATING, right: at.right, bottom: at.bottom } : EXPANDED;
  return (
    <HuddleWindow
      mode={mode}
      header={floating ? header : { onDoubleClick: header.onDoubleClick }}
      frameRef={frameRef}
      style={style}
    />
  );
}
