// The frame of the shell's menus (their keys are ui's menuKeyDown) and where the switcher sits.
import { useEffect, type RefObject } from "react";
import { MENU_ITEMS } from "../ui/menuKeys";

/** Closes the menu on a press outside it and its trigger; focuses its first item on open. */
export function useMenuFrame(
  open: boolean,
  menu: RefObject<HTMLElement | null>,
  trigger: RefObject<HTMLElement | null>,
  close: () => void,
): void {
  useEffect(() => {
    if (!open) return;
    const el = menu.current;
    // A disabled item can't take focus; the first that can does, so keys reach the menu.
    const first = el?.querySelector<HTMLElement>(`input, ${MENU_ITEMS}`);
    first?.focus();
    const onDown = (event: PointerEvent) => {
      const t = event.target as Node;
      if (menu.current?.contains(t) || trigger.current?.contains(t)) return;
      close();
    };
    document.addEventListener("pointerdown", onDown, true);
    return () => document.removeEventListener("pointerdown", onDown, true);
  }, [open, menu, trigger, close]);
}

export const SWITCHER_WIDTH = 300;
const FRAME_EDGE = 12;
const SWITCHER_MIN_HEIGHT = 160;

/**
 * Where the workspace menu sits: 6 px under its trigger, inside the window, at least 160 px
 * high. It is placed on the page rather than in the sidebar, which would clip it.
 */
export function switcherPlace(
  trigger: { left: number; bottom: number },
  frame: { width: number; height: number },
): { left: number; top: number; width: number; maxHeight: number } {
  const width = Math.min(SWITCHER_WIDTH, frame.width - 2 * FRAME_EDGE);
  const left = Math.max(FRAME_EDGE, Math.min(trigger.left, frame.width - width - FRAME_EDGE));
  const room = frame.height - FRAME_EDGE;
  const top = Math.max(FRAME_EDGE, Math.min(trigger.bottom + 6, room - SWITCHER_MIN_HEIGHT));
  return { left, top, width, maxHeight: Math.max(SWITCHER_MIN_HEIGHT, room - top) };
}
