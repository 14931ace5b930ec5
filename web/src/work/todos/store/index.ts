export type { TodosValue, TodoNotifyPrefs } from "./types";
export { TodosProvider, useTodos, useTodosMaybe } from "./TodosProvider";
export type { TodosProviderProps } from "./TodosProvider";
export { TodoStore, applyPatch, reorderTodos, todosValue } from "./store";
export type { TodoSnapshot, TodoStoreDeps, TodoEvent } from "./store";
export { DEFAULT_NOTIFY, readNotifyPrefs } from "./prefs";
