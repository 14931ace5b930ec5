// While a style sheet loads, WebKitGTK's focus() doesn't bring the element's style up to date:
// an element whose style changed meanwhile (a card drawn hidden, placed, then shown) counts as
// hidden, and focus() blurs what had the focus and leaves the body focused. A chunk fetched on
// demand adds its sheet as a <link> in the head, so a dialog, menu or field focused while any
// chunk arrives would lose it. Reading the element's computed style first brings it up to date
// with the sheets already in, which is what other engines focus by.

type FocusWindow = Pick<typeof globalThis, "HTMLElement" | "getComputedStyle">;

/** Makes every focus() on `win`'s elements see their current style; returns the removal. */
export function focusWithCurrentStyle(win: FocusWindow = window): () => void {
  const proto = win.HTMLElement.prototype;
  const focus = proto.focus;
  function styledFocus(this: HTMLElement, options?: FocusOptions) {
    if (this.isConnected) void win.getComputedStyle(this).visibility;
    focus.call(this, options);
  }
  proto.focus = styledFocus;
  return () => {
    if (proto.focus === styledFocus) proto.focus = focus;
  };
}
