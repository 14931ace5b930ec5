// The To-dos page (view "todos"): import lazily.
export { TodosPage, type TodosPageProps } from "./TodosPage";
