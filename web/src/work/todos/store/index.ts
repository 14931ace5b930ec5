export type { TodoActions, TodosValue, TodoNotifyPrefs } from "./types";
export {
  TodosProvider,
  useTodoActions,
  useTodoFlash,
  useTodos,
  useTodosMaybe,
} from "./TodosProvider";
export type { TodosProviderProps } from "./TodosProvider";
export { TodoStore, applyPatch, reorderTodos, todoActions, todosValue } from "./store";
export type { TodoSnapshot, TodoStoreDeps, TodoEvent } from "./store";
export { DEFAULT_NOTIFY, readNotifyPrefs } from "./prefs";
export { mountedTodoStore, onTodoStoresChanged } from "./mounted";
