// What work adds: the to-dos store around the workspace, to-dos on messages, Activity's to-do
// rows, the Work entry's counts, the Work view (or the older Work page) with its task pane,
// board and calendar, a room's Tasks tab, the To-dos page with its pane, and Projects behind
// its flag.
import { useEffect } from "react";
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import type { ConversationTab } from "../conversation/slots";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import { workTitle } from "../shell/views";
import { BoardView, CalendarView } from "./board/lazy";
import { TaskPane } from "./pane/lazy";
import { ProjectsPage } from "./projects/lazy";
import { roomProjects, useRoomProject } from "./roomProjects";
import { registerTodoNeedRows } from "./todos/needRows";
import { TODO_SLOT_CLAIMS, useTodoMessageSlots } from "./todos/messages";
import { workCounts } from "./todos/rules";
import { TodosProvider, useTodosMaybe } from "./todos/store";
import { OlderWorkPage } from "./view/older/lazy";
import { RoomTasks, WorkPage } from "./view/lazy";
import { setOpenTaskId } from "./view/openTask";
import type { PageEntryExtra, PageProps, SidePanelProps } from "../shell/sidebarSlots";

const TodosPage = lazyView(() => import("./todos/page").then((m) => m.TodosPage));
const TodoPane = lazyView<SidePanelProps>(() =>
  import("./todos/pane").then(
    ({ TodoPane }) =>
      function TodoPanel({ id, onClose }: SidePanelProps) {
        return <TodoPane todoId={id} onClose={onClose} />;
      },
  ),
);

const useWorkOne = () => useLive((s) => !!hasFeature(s.workspace, "work-one"));

/** The Work entry's page: the Work view where the server has it, else the older page. */
function WorkEntryPage(props: PageProps) {
  return useWorkOne() ? (
    <WorkPage {...props} board={BoardView} calendar={CalendarView} />
  ) : (
    <OlderWorkPage {...props} />
  );
}

/** The task pane; while open, the Work view's rows and cards know which task it shows. */
function TaskPanel({ id, onClose }: SidePanelProps) {
  useEffect(() => {
    setOpenTaskId(id);
    return () => setOpenTaskId(null);
  }, [id]);
  return <TaskPane taskId={id} onClose={onClose} />;
}

const roomTasksTab: ConversationTab = {
  available: (c) => !!roomProjects.get(c.id),
  useAvailable: (c) => {
    const wanted = useLive(
      (s) =>
        c.kind === "room" &&
        hasFeature(s.workspace, "task-cards") &&
        hasFeature(s.workspace, "work-one"),
    );
    return !!useRoomProject(c.id, wanted);
  },
  render: (c) => {
    const project = roomProjects.get(c.id);
    return project ? <RoomTasks roomId={c.id} projectId={project.id} /> : null;
  },
};

function useWorkEntry(): PageEntryExtra {
  const workOne = useWorkOne();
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
  conversationSlots: { tabs: { tasks: roomTasksTab } },
  pages: { work: WorkEntryPage, todos: TodosPage, projects: ProjectsPage },
  sidePanels: { todo: TodoPane, task: TaskPanel },
  sidebar: { entries: { work: useWorkEntry, projects: useProjectsEntry } },
  install: () => void registerTodoNeedRows(),
};
