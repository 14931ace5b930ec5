// Hooks shared by the menus and pop-ups that render in a portal.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type RefObject,
} from "react";
import {
  contentHeightOf,
  placePopup,
  samePlacement,
  type Placement,
  type PlacementOptions,
} from "./placement";
import { usePopoutDocument } from "./popout";

type Sizing = Omit<PlacementOptions, "viewWidth" | "viewHeight" | "contentHeight">;

/**
 * Measures on open, on resize and on scroll, and, given the pop-up itself, once its content is
 * laid out and whenever that content changes size (entries that arrive later); returns where
 * it goes.
 */
export function usePopupPlacement(
  anchor: RefObject<HTMLElement | null>,
  open: boolean,
  sizing: Sizing,
  popup?: RefObject<HTMLElement | null>,
): Placement | null {
  const { win } = usePopoutDocument();
  const [place, setPlace] = useState<Placement | null>(null);
  // The side of this opening, once measured; a new opening chooses afresh.
  const side = useRef<boolean | undefined>(undefined);
  const { maxHeight, flipBelow, align, minWidth, minHeight, gap, margin } = sizing;

  const measure = useCallback(() => {
    const el = anchor.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    const pop = popup?.current;
    const next = placePopup(r, {
      viewWidth: win.innerWidth,
      viewHeight: win.innerHeight,
      maxHeight,
      flipBelow,
      contentHeight: pop ? contentHeightOf(pop) : undefined,
      upward: side.current,
      align,
      minWidth,
      minHeight,
      gap,
      margin,
    });
    side.current = next.upward;
    setPlace((now) => (samePlacement(now, next) ? now : next));
  }, [anchor, popup, win, maxHeight, flipBelow, align, minWidth, minHeight, gap, margin]);

  useLayoutEffect(() => {
    if (!open) return;
    side.current = undefined;
    measure();
    win.addEventListener("resize", measure);
    win.addEventListener("scroll", measure, true);
    const pop = popup?.current;
    const Observer = (win as Window & typeof globalThis).ResizeObserver;
    const observer = pop && Observer ? new Observer(() => measure()) : null;
    if (pop && observer) {
      observer.observe(pop);
      for (const child of pop.children) observer.observe(child);
    }
    return () => {
      win.removeEventListener("resize", measure);
      win.removeEventListener("scroll", measure, true);
      observer?.disconnect();
    };
  }, [open, measure, win, popup]);

  return open ? place : null;
}

/** The fixed-position style of a placement; without `z` the pop-up's class gives its layer. */
export function placementStyle(p: Placement | null, z?: number): React.CSSProperties {
  if (!p) return { position: "fixed", visibility: "hidden", zIndex: z };
  const across =
    p.right === undefined
      ? { left: p.left, minWidth: p.width, maxWidth: p.width }
      : { right: p.right };
  return {
    position: "fixed",
    top: p.top,
    bottom: p.bottom,
    ...across,
    maxHeight: p.maxHeight,
    zIndex: z,
  };
}

/** Calls onOutside for a pointer press outside every given element while open. */
export function useOutsidePress(
  refs: readonly RefObject<HTMLElement | null>[],
  open: boolean,
  onOutside: () => void,
): void {
  const { doc } = usePopoutDocument();
  useEffect(() => {
    if (!open) return;
    const onDown = (event: Event) => {
      const target = event.target as Node | null;
      if (target && refs.some((r) => r.current?.contains(target))) return;
      // A toast's action (an Undo) belongs to what the popup was doing: it stays open.
      if ((target as Element | null)?.closest?.(".pm-toast-region")) return;
      onOutside();
    };
    doc.addEventListener("pointerdown", onDown, true);
    return () => doc.removeEventListener("pointerdown", onDown, true);
  }, [doc, open, onOutside, refs]);
}

/** A printable key: one character, no Ctrl, Alt or Meta. */
export function isPrintableKey(e: {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}) {
  return e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey;
}

/**
 * Open state of a pop-up anchored to a control: a pointer press outside both closes it, and
 * closing can hand focus back (to `focusBack`, else the anchor).
 */
export function usePopupState<T extends HTMLElement = HTMLDivElement>(
  anchor: RefObject<HTMLElement | null>,
  focusBack?: RefObject<HTMLElement | null>,
) {
  const [open, setOpen] = useState(false);
  const popRef = useRef<T>(null);
  const close = useCallback(
    (refocus: boolean) => {
      setOpen(false);
      if (refocus) (focusBack ?? anchor).current?.focus();
    },
    [anchor, focusBack],
  );
  const refs = useMemo(() => [anchor, popRef], [anchor]);
  const closeOutside = useCallback(() => close(false), [close]);
  useOutsidePress(refs, open, closeOutside);
  return { open, setOpen, popRef, close };
}
