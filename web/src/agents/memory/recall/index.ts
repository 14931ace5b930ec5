// The recall test tab.
export { RecallTab } from "./RecallTab";
