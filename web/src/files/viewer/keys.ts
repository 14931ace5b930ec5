// Which keys the viewer leaves alone because something else on the page owns them.

function elementOf(target: EventTarget | null): Element | null {
  return target && typeof (target as Element).closest === "function" ? (target as Element) : null;
}

/** Fields, editable text and select menus keep their own keys. */
export function keyBelongsToField(event: KeyboardEvent): boolean {
  const el = elementOf(event.target);
  if (!el) return false;
  if (el.closest("input, textarea, select, [contenteditable=''], [contenteditable='true']")) {
    return true;
  }
  return (el as HTMLElement).isContentEditable === true;
}

/** Left and Right step through files, except with a modifier or where they mean something. */
export function arrowStep(event: KeyboardEvent): -1 | 1 | null {
  if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return null;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  if (keyBelongsToField(event)) return null;
  const el = elementOf(event.target);
  // Media seek with the arrows; a clip player marks itself so its keys stay its own.
  if (el?.closest("video, audio, [data-clip-player], [role='slider']")) return null;
  return event.key === "ArrowLeft" ? -1 : 1;
}
