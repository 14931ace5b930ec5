// The to-do pane (side panel "todo"): import lazily.
export { TodoPane, type TodoPaneProps } from "./TodoPane";
