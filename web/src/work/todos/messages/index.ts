export { useTodoMessageSlots, TODO_SLOT_CLAIMS, TaskCardSpecial } from "./slots";
export { TodoToggle, TodoMarker, taskMenuEntry } from "./parts";
export { todoTitleOf, messageTodo, toggleOpens } from "./logic";
export { runToggle, toggleMove, type ToggleDeps, type ToggleMove } from "./toggle";
