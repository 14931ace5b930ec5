export { Composer } from "./Composer";
export type * from "./types";
