// Adding and moving tasks for the Work view's list, board and calendar, through the to-dos
// client: answers go into the to-dos store and the lists reload.
import { useCallback } from "react";
import { errorText } from "../../lib/api";
import { useToast } from "../../ui";
import type { NewTodo, WorkItem } from "../todos/client";
import type { Blocked } from "../todos/parts/BlockForm";
import { useTodoActions } from "../todos/store";
import { moveBody, type Column } from "./stages";

export interface WorkActionsInput {
  /** The project a new task goes to, or null for none. */
  projectId: string | null;
  reload(): void;
  reloadProjects(): void;
}

/** What a new task is posted with: its title, the adder's fields and its project. */
export function newTaskFields(
  title: string,
  fields: Partial<NewTodo>,
  projectId: string | null,
): NewTodo {
  return {
    ...fields,
    title,
    ...(projectId ? { projectId, visibility: "project" as const } : {}),
  };
}

export function useWorkActions({ projectId, reload, reloadProjects }: WorkActionsInput) {
  const store = useTodoActions();
  const toast = useToast();

  const add = useCallback(
    async (title: string, fields: Partial<NewTodo>): Promise<string | null> => {
      try {
        const made = await store.create(newTaskFields(title, fields, projectId));
        reload();
        reloadProjects();
        return made.id;
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
        return null;
      }
    },
    [store, toast, projectId, reload, reloadProjects],
  );

  const move = useCallback(
    async (item: WorkItem, column: Column, blocked?: Blocked): Promise<boolean> => {
      try {
        const moved = await store.api.move(item.task.id, { ...moveBody(column), blocked });
        store.upsert(moved);
        reload();
        return true;
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
        return false;
      }
    },
    [store, toast, reload],
  );

  return { add, move };
}
