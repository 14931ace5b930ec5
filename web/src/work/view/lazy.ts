// The Work view and a room's Tasks tab as chunks of their own: nothing here loads before it is
// first shown.
import { lazyView } from "../../app/lazyView";

export const WorkPage = lazyView(() => import("./WorkPage").then((m) => m.WorkPage));
export const RoomTasks = lazyView(() => import("./RoomTasks").then((m) => m.RoomTasks));
