export * from "./board";
export * from "./calendar";
