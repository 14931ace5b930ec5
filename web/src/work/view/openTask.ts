// Which task the pane shows, for the rows and cards that mark it. The layout's task panel
// publishes its id while it is open; views open a task through the to-do opener.
import { useSyncExternalStore } from "react";
import { OPEN_TODOS_EVENT } from "../../desktop/navigation";
import { sendBus } from "../../shell/bus";

let openId: string | null = null;
const listeners = new Set<() => void>();

export function setOpenTaskId(id: string | null): void {
  if (id === openId) return;
  openId = id;
  for (const listener of listeners) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

export const useOpenTaskId = (): string | null =>
  useSyncExternalStore(
    subscribe,
    () => openId,
    () => openId,
  );

/** Opens the task in the pane (with the Work view behind it when the server has it). */
export const openTask = (id: string): void => sendBus(OPEN_TODOS_EVENT, { id });
