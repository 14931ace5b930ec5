export * from "./days";
export * from "./phrases";
export * from "./parse";
export * from "./locale";
export * from "./labels";
export * from "./calendar";
export * from "./pickers";
export * from "./range";
