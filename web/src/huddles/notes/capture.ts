// The two captures, in the chunk that loads when notes are first taken.
export { Transcriber } from "./transcriber";
export { ScreenStills } from "./stills";
