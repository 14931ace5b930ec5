// What work adds: the to-dos store around the workspace, to-dos on messages, Activity's to-do
// rows, the Work entry's counts, the To-dos page with its pane, and Projects behind its flag.
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import { workTitle } from "../shell/views";
import { ProjectsPage } from "./projects/lazy";
import { registerTodoNeedRows } from "./todos/needRows";
import { TODO_SLOT_CLAIMS, useTodoMessageSlots } from "./todos/messages";
import { workCounts } from "./todos/rules";
import { TodosProvider, useTodosMaybe } from "./todos/store";
import type { PageEntryExtra, SidePanelProps } from "../shell/sidebarSlots";

const TodosPage = lazyView(() => import("./todos/page").then((m) => m.TodosPage));
const TodoPane = lazyView<SidePanelProps>(() =>
  import("./todos/pane").then(
    ({ TodoPane }) =>
      function TodoPanel({ id, onClose }: SidePanelProps) {
        return <TodoPane todoId={id} onClose={onClose} />;
      },
  ),
);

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
  pages: { todos: TodosPage, projects: ProjectsPage },
  sidePanels: { todo: TodoPane },
  sidebar: { entries: { work: useWorkEntry, projects: useProjectsEntry } },
  install: () => void registerTodoNeedRows(),
};
