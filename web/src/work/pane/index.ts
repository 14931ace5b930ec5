export * from "./planning";
export * from "./apply";
export * from "./Git";
export * from "./Activity";
export * from "./Planning";
export * from "./Subtasks";
export * from "./Linked";
