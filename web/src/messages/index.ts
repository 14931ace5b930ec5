// Messages: rows, lists, actions, reactions, polls, link previews and blocks. Other areas import
// from here.
export * from "./types";
export * from "./slots";
export * from "./rules";
export * from "./editRequests";
export * from "./row";
export * from "./system";
export * from "./files";
export * from "./list";
export * from "./actions";
export * from "./relay";
export * from "./reactions";
export * from "./polls";
export * from "./links";
export * from "./blocks";
export * from "./blocks/charts";
