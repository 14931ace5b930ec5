// How these views reach the to-dos store. Until the store's own hook lands, a context of the
// store's value type; then this re-exports `useTodos` and the context goes.
import { createContext, useContext } from "react";
import type { TodosValue } from "../store";

export const TodosViewContext = createContext<TodosValue | null>(null);

export function useTodosStore(): TodosValue {
  const value = useContext(TodosViewContext);
  if (!value) throw new Error("useTodos needs a TodosProvider.");
  return value;
}
