// One resize observer for every body that may fold: thousands of rows share it, and a body's
// height comes from the observer's own entry, never from a layout read of ours.

type Listener = (height: number) => void;

const listeners = new Map<Element, Listener>();
let observer: ResizeObserver | null = null;

function heightOf(entry: ResizeObserverEntry): number {
  const box = entry.borderBoxSize?.[0];
  return box ? box.blockSize : entry.contentRect.height;
}

/** Calls `listener` with the element's height now and whenever it changes. */
export function watchHeight(element: Element, listener: Listener): () => void {
  if (typeof ResizeObserver === "undefined") return () => {};
  observer ??= new ResizeObserver((entries) => {
    for (const entry of entries) listeners.get(entry.target)?.(heightOf(entry));
  });
  const watching = observer;
  listeners.set(element, listener);
  watching.observe(element);
  return () => {
    if (listeners.get(element) === listener) listeners.delete(element);
    watching.unobserve(element);
  };
}
