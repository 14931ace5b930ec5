// The reporter page's edits: what its save bars count, and the notes-file actions.
import type { AskersFields, Project, ProjectFields } from "../client";
import { sameProjects } from "../folders";

/** One change when the checked projects differ from the saved ones, one when the interval does. */
export function folderChanges(
  saved: { projects: readonly Project[]; refreshMinutes: number },
  edited: { projects: readonly ProjectFields[]; refreshMinutes: number },
): number {
  return (
    (sameProjects(saved.projects, edited.projects) ? 0 : 1) +
    (saved.refreshMinutes === edited.refreshMinutes ? 0 : 1)
  );
}

const sameSet = (a: readonly string[], b: readonly string[]) => {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((x) => right.has(x));
};

/** One change each for the mode, the people (in "people" mode) and the rooms (in "rooms"). */
export function askersChanges(saved: AskersFields, edited: AskersFields): number {
  let n = saved.askers === edited.askers ? 0 : 1;
  if (edited.askers === "people" && !sameSet(saved.askerMembers, edited.askerMembers)) n++;
  if (edited.askers === "rooms" && !sameSet(saved.askerRooms, edited.askerRooms)) n++;
  return n;
}

export type NotesAction = "pin" | "exclude" | "unpin" | "include";

export function notesActionToast(action: NotesAction, file: string): string {
  switch (action) {
    case "pin":
      return `Pinned ${file}`;
    case "exclude":
      return `It won't use ${file}`;
    case "unpin":
      return `Unpinned ${file}`;
    case "include":
      return `It may use ${file} again`;
  }
}

/**
 * Every saved project as it is sent, with the file taken out of the target's notes and
 * exclusions and put back where the action says: one update moves it from one to the other.
 */
export function notesActionProjects(
  projects: readonly Project[],
  projectId: string,
  file: string,
  action: NotesAction,
): ProjectFields[] {
  return projects.map(({ name, path, notes, exclude, id }) => {
    if (id !== projectId) return { name, path, notes: [...notes], exclude: [...exclude] };
    const nextNotes = notes.filter((f) => f !== file);
    const nextExclude = exclude.filter((f) => f !== file);
    if (action === "pin") nextNotes.push(file);
    if (action === "exclude") nextExclude.push(file);
    return { name, path, notes: nextNotes, exclude: nextExclude };
  });
}
