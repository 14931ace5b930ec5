// Whether focus came from the keyboard: the last input the page saw decides. A row focused
// that way keeps its hover actions visible (`data-keys`) until focus leaves it for good.
import { useCallback, useEffect, useState, type FocusEvent } from "react";

let keyboard = false;
let watching = false;

function watch(): void {
  if (watching || typeof document === "undefined") return;
  watching = true;
  const byKeys = () => (keyboard = true);
  const byPointer = () => (keyboard = false);
  document.addEventListener("keydown", byKeys, true);
  document.addEventListener("pointerdown", byPointer, true);
  document.addEventListener("mousedown", byPointer, true);
}

export function useKeyboardFocus(): {
  keys: boolean;
  onFocus(event: FocusEvent<HTMLElement>): void;
  onBlur(event: FocusEvent<HTMLElement>): void;
} {
  useEffect(watch, []);
  const [keys, setKeys] = useState(false);
  const onFocus = useCallback(() => {
    if (keyboard) setKeys(true);
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next && event.currentTarget.contains(next)) return;
    // Switching to another window keeps the mark; the row still holds focus in this one.
    if (!next && !document.hasFocus()) return;
    setKeys(false);
  }, []);
  return { keys, onFocus, onBlur };
}
