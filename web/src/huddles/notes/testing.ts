// Records for the notes tests.
import type { NotesPage } from "../types";

/** A notes answer: nothing written, nothing heard, no more pages, unless told. */
export const notesPage = (over: Partial<NotesPage> = {}): NotesPage => ({
  body: "",
  writtenAt: null,
  suggestions: [],
  lines: [],
  more: false,
  ...over,
});
