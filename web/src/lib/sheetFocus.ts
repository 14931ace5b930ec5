// WebKitGTK gives no focus to an element added to the page while a style sheet is loading:
// focus() blurs what had the focus and leaves the body focused. A chunk fetched on demand adds
// its sheet as a <link> in the head, so a dialog, menu or field that takes the focus while any
// chunk's sheet loads would lose it. Here a focus() that ends on the body while a sheet is
// pending is asked for again once every pending sheet is in, unless the focus has gone
// elsewhere meanwhile. Engines that focus at once never get here.

type FocusWindow = Pick<typeof globalThis, "HTMLElement" | "HTMLLinkElement"> & {
  document: Document;
};

/** Installs the mend on `win`'s elements; returns its removal. */
export function mendFocusWhileSheetsLoad(win: FocusWindow = window): () => void {
  const doc = win.document;
  const proto = win.HTMLElement.prototype;
  const focus = proto.focus;
  // A sheet that failed keeps no `sheet`; it is no longer pending.
  const failed = new WeakSet<EventTarget>();
  let wanted: { element: HTMLElement; options?: FocusOptions } | null = null;

  const onBody = () => doc.activeElement === null || doc.activeElement === doc.body;
  const sheetPending = () =>
    [...doc.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')].some(
      (link) => !link.sheet && !link.disabled && !failed.has(link),
    );

  function mendedFocus(this: HTMLElement, options?: FocusOptions) {
    focus.call(this, options);
    if (doc.activeElement === this || this === doc.body) {
      wanted = null;
      return;
    }
    if (this.isConnected && onBody() && sheetPending()) wanted = { element: this, options };
  }

  const onSheet = (event: Event) => {
    if (event.type === "error" && event.target instanceof win.HTMLLinkElement)
      failed.add(event.target);
    if (!wanted || !(event.target instanceof win.HTMLLinkElement) || sheetPending()) return;
    const { element, options } = wanted;
    wanted = null;
    // Someone (the user, or the page) put the focus somewhere meanwhile: that wins.
    if (!element.isConnected || !onBody()) return;
    focus.call(element, options);
  };

  proto.focus = mendedFocus;
  // A link's load and error events don't bubble; the document sees them while capturing.
  doc.addEventListener("load", onSheet, true);
  doc.addEventListener("error", onSheet, true);
  return () => {
    if (proto.focus === mendedFocus) proto.focus = focus;
    doc.removeEventListener("load", onSheet, true);
    doc.removeEventListener("error", onSheet, true);
  };
}
