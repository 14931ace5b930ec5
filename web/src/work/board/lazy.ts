// The board and the calendar as a chunk of their own: nothing here loads before one is shown.
import { lazyView } from "../../app/lazyView";

export const BoardView = lazyView(() => import("./BoardView").then((m) => m.BoardView));
export const CalendarView = lazyView(() => import("./BoardView").then((m) => m.CalendarView));
