import { startTransition, useLayoutEffect, useRef, useState, type RefObject } from "react";

const asIs = (width: number) => width;

function borderWidth(entry: ResizeObserverEntry | undefined, el: HTMLElement): number {
  const box = entry?.borderBoxSize?.[0];
  return box ? box.inlineSize : el.getBoundingClientRect().width;
}

/**
 * An element's width, followed as it changes; `initial` until first measured. It is measured
 * before the first paint, so a layout chosen by width never shows its other form for a frame.
 * A width of 0 (the element hidden for a moment) keeps the last one, so layouts don't flip to
 * narrow.
 *
 * With `pick`, the hook holds what the caller draws from the width (a breakpoint, a count) and
 * renders only when that changes: dragging a panel's edge then runs no React at all in the
 * components inside it. Later changes render as a transition, so a drag's frames never wait
 * for them.
 */
export function useWidth<T>(
  ref: RefObject<HTMLElement | null>,
  initial: () => number | T,
): number | T;
export function useWidth<V>(
  ref: RefObject<HTMLElement | null>,
  initial: () => V,
  pick: (width: number) => V,
): V;
export function useWidth<V>(
  ref: RefObject<HTMLElement | null>,
  initial: () => V,
  pick: (width: number) => V = asIs as (width: number) => V,
): V {
  const [value, setValue] = useState<V>(initial);
  const picked = useRef(pick);
  const held = useRef(value);
  useLayoutEffect(() => {
    picked.current = pick;
  });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const take = (width: number): V | undefined => {
      if (!(width > 0)) return undefined;
      const next = picked.current(width);
      if (Object.is(next, held.current)) return undefined;
      held.current = next;
      return next;
    };
    const first = take(el.getBoundingClientRect().width);
    if (first !== undefined) setValue(() => first);
    if (typeof ResizeObserver === "undefined") return;
    // The observer reports at most once a frame, with the size it already has: no layout read.
    const observer = new ResizeObserver((entries) => {
      const next = take(borderWidth(entries?.[entries.length - 1], el));
      if (next !== undefined) startTransition(() => setValue(() => next));
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return value;
}
