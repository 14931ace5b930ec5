// The shapes the Data tab works with, under the names its modules use: an app's schema, its
// records, saved views and comments, and the part of the apps client and of the app it reads.
import type { AppsClient } from "../client";
import type { App } from "../types";

export type {
  Env,
  ViewKind,
  FilterOp,
  Field as FieldDef,
  Entity as EntityDef,
  Schema as DataSchema,
  AppRecord as DataRecord,
  Filter as DataFilter,
  SavedView as DataView,
  DataAnswer as DataOverview,
  RecordsQuery,
  RecordsPage,
  RecordComment as RecordNote,
} from "../types";

/** What of the app the tab reads. */
export type DataApp = Pick<App, "id" | "live" | "archivedAt" | "schema" | "draftSchema">;

/** The data operations of the apps client. */
export type DataClient = Pick<
  AppsClient,
  | "data"
  | "records"
  | "addRecord"
  | "updateRecord"
  | "deleteRecord"
  | "comments"
  | "comment"
  | "saveView"
  | "deleteView"
>;
