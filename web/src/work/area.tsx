// What work adds: the to-dos store around the workspace, to-dos on messages, Activity's to-do
// rows, the Work entry's counts and the Projects entry behind its flag.
import type { Area } from "../app/plug";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import { workTitle } from "../shell/views";
import { ProjectsPage } from "./projects/lazy";
import { registerTodoNeedRows } from "./todos/needRows";
import { TODO_SLOT_CLAIMS, useTodoMessageSlots } from "./todos/messages";
import { workCounts } from "./todos/rules";
import { TodosProvider, useTodosMaybe } from "./todos/store";
import type { PageEntryExtra } from "../shell/sidebarSlots";

function useWorkEntry(): PageEntryExtra {
  const workOne = useLive((s) => !!hasFeature(s.workspace, "work-one"));
  const todos = useTodosMaybe();
  const counts = workOne && todos ? workCounts(todos.dueCount, todos.needsYouCount) : "";
  return counts ? { title: workTitle(true, counts) } : {};
}

function useProjectsEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "projects"));
  return on ? { title: "Projects: people, repositories, rooms and agents" } : { shown: false };
}

export const workArea: Area = {
  name: "work",
  providers: { todos: TodosProvider },
  liveMessageSlots: { claims: TODO_SLOT_CLAIMS, use: useTodoMessageSlots },
  pages: { projects: ProjectsPage },
  sidebar: { entries: { work: useWorkEntry, projects: useProjectsEntry } },
  install: () => void registerTodoNeedRows(),
};
