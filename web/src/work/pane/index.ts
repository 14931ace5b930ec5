export * from "./planning";
