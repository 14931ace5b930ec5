// A maintainer's changes to a project's columns: each one sent, the project reloaded, its toast.
import { useMemo } from "react";
import { errorText } from "../../lib/api/errors";
import type { Api } from "../../lib/api/client";
import { useToast } from "../../ui";
import type { ManageColumns } from "../view/teamView";
import type { Column, Stage } from "../view/stages";
import { addedToast, deletedToast, swappedOrder } from "./board";

export interface ColumnChanges {
  rename(column: Column, name: string): Promise<boolean>;
  move(columns: readonly Column[], index: number, direction: -1 | 1): Promise<boolean>;
  remove(column: Column, columns: readonly Column[]): Promise<boolean>;
  add(name: string, kind: Stage): Promise<boolean>;
}

export function useColumnChanges(api: Api, manage: ManageColumns | null): ColumnChanges | null {
  const toast = useToast();
  return useMemo(() => {
    if (!manage) return null;
    const { projectId } = manage;
    const run = async (send: () => Promise<unknown>, done?: string): Promise<boolean> => {
      try {
        await send();
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return false;
      }
      manage.changed();
      if (done) toast(done);
      return true;
    };
    return {
      rename: (column, name) =>
        run(() => api.renameProjectStatus(projectId, column.statusId!, { name })),
      move: async (columns, index, direction) => {
        const ids = swappedOrder(columns, index, direction);
        return ids ? run(() => api.orderProjectStatuses(projectId, { ids })) : false;
      },
      remove: (column, columns) =>
        run(
          () => api.removeProjectStatus(projectId, column.statusId!),
          deletedToast(column, columns),
        ),
      add: (name, kind) =>
        run(() => api.addProjectStatus(projectId, { name, kind }), addedToast(name, kind)),
    };
  }, [api, manage, toast]);
}
