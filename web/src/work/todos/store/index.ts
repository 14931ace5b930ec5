export type { TodosValue, TodoNotifyPrefs } from "./types";
