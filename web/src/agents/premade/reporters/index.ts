// The status reporter: its job entry, with its set-up flow and its page, and the pieces both use.
import { PREMADE_ROWS, type PremadeJob } from "../registry";
import { ReporterPage } from "./page";
import { ReporterSetup } from "./ReporterSetup";

export const statusReporterJob: PremadeJob = {
  ...PREMADE_ROWS.status_reporter,
  Flow: ReporterSetup,
  Page: ReporterPage,
};

export {
  reportersClient,
  useReportersClient,
  reporterOf,
  CREATE_FAILED,
  type Askers,
  type AskersFields,
  type AlwaysOnOption,
  type NewStatusReporter,
  type NotesLook,
  type Project,
  type ProjectFields,
  type ReporterUpdate,
  type ReportersClient,
  type RepoLook,
  type Snapshot,
  type SnapshotEntry,
  type StatusReporter,
} from "./client";
export {
  useReporters,
  reportersStoreOf,
  createReportersStore,
  type Reporters,
  type ReportersStore,
} from "./store";
export {
  checkFolders,
  emptyRow,
  lastSegment,
  projectRows,
  sameProjects,
  withPath,
  FOLDER_PROBLEMS,
  MAX_FOLDERS,
  type FolderRow,
} from "./folders";
export {
  askersSummary,
  fixedAccess,
  LOOK_INTERVALS,
  DEFAULT_LOOK_MINUTES,
  NOBODY_BUT_YOU,
  type AskersNames,
} from "./askers";
export { FolderEditor, type FolderEditorProps } from "./FolderEditor";
export { AskersChooser, useAskersSummary, type AskersChooserProps } from "./AskersChooser";
export { FixedAccessRows, type FixedAccessRowsProps } from "./FixedAccessRows";
export { ReporterSetup } from "./ReporterSetup";
