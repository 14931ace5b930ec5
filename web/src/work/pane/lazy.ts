// The task pane as a chunk of its own: nothing here loads before a task is first opened.
import { lazyView } from "../../app/lazyView";

export const TaskPane = lazyView(() => import("./TaskPane").then((m) => m.TaskPane));
