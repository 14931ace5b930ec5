// The shapes the Data tab works with: an app's schema, its records, saved views and comments,
// and the part of the apps client and of the app that the tab uses.

export type Env = "live" | "preview";
export type ViewKind = "table" | "board" | "calendar";
export type FilterOp = "eq" | "ne" | "contains" | "gt" | "lt" | "empty" | "not_empty";

export interface FieldDef {
  type: string;
  label?: string;
  options?: string[];
  required?: boolean;
}

export interface EntityDef {
  label?: string;
  titleField?: string;
  /** False: agents keep these records and people only read them. */
  peopleCanEdit?: boolean;
  fields: Record<string, FieldDef>;
}

export interface DataSchema {
  entities: Record<string, EntityDef>;
}

export interface DataRecord {
  id: string;
  key?: string | null;
  data: Record<string, unknown>;
  comments: number;
  createdBy: string;
  createdAt: string;
  updatedBy: string;
  updatedAt: string;
}

export interface DataFilter {
  field: string;
  op: FilterOp;
  value?: unknown;
}

export interface ViewConfig {
  filter: DataFilter[];
  groupBy?: string | null;
  dateField?: string | null;
}

export interface DataView {
  id?: string;
  entity: string;
  name: string;
  kind: ViewKind;
  config: ViewConfig;
}

export interface DataCounts {
  live: Record<string, number>;
  preview: Record<string, number>;
}

export interface DataOverview {
  views: DataView[];
  counts: DataCounts;
}

export interface RecordsQuery {
  env: Env;
  entity: string;
  filter: DataFilter[];
  search?: string;
  limit: number;
  cursor: string | null;
  sort?: { field: string; dir: "asc" }[];
}

export interface RecordsPage {
  records: DataRecord[];
  total: number;
  nextCursor: string | null;
}

export interface RecordNote {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}

/** What of the app the tab reads. */
export interface DataApp {
  id: string;
  live: { number: number; versionId: string } | null;
  archivedAt?: string | null;
  schema?: DataSchema | null;
  draftSchema?: DataSchema | null;
}

/** The data operations of the apps client. */
export interface DataClient {
  data(appId: string): Promise<DataOverview>;
  records(appId: string, query: RecordsQuery): Promise<RecordsPage>;
  addRecord(
    appId: string,
    body: { env: Env; entity: string; data: Record<string, unknown> },
  ): Promise<DataRecord>;
  updateRecord(
    appId: string,
    recordId: string,
    body: { env: Env; data: Record<string, unknown> },
  ): Promise<DataRecord>;
  deleteRecord(appId: string, recordId: string, env: Env): Promise<unknown>;
  comments(
    appId: string,
    recordId: string,
    env: Env,
  ): Promise<{ record: DataRecord; comments: RecordNote[] }>;
  comment(appId: string, recordId: string, body: { env: Env; body: string }): Promise<RecordNote>;
  saveView(appId: string, view: DataView): Promise<DataView>;
  deleteView(appId: string, viewId: string): Promise<unknown>;
}
