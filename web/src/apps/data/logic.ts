// The Data tab's rules: labels, titles, what each view shows, how values read, and what a
// save sends. Everything here is pure so the views stay thin.
import { firstName } from "../../lib/live";
import type { Member } from "../../lib/api/types";
import {
  monthGrid,
  sameDay,
  sentenceDate,
  todayAwareStamp,
  usTime,
  type DateInput,
} from "../../lib/dates";
import { AVATAR_COLORS, type AvatarColor } from "../../ui/avatar/hashes";
import type {
  DataApp,
  DataFilter,
  DataRecord,
  DataSchema,
  EntityDef as Entity,
  Env,
  FieldDef,
  FilterOp,
} from "./model";

/** An entity as the rules read it: `peopleCanEdit` left out means people may edit. */
export type EntityDef = Omit<Entity, "peopleCanEdit"> & { peopleCanEdit?: boolean };

export const TABLE_PAGE = 100;
export const WIDE_PAGE = 500;
export const SEARCH_QUIET_MS = 250;
export const RELOAD_QUIET_MS = 300;
export const TABLE_COLUMNS = 8;
export const DAY_SHOWN = 3;
export const VIEW_NAME_MAX = 60;
export const COMMENT_MAX = 4000;
export const EMPTY_VALUE = "—";
export const SOMEONE = "Someone";

export const FILTER_OPS: readonly { id: FilterOp; label: string }[] = [
  { id: "eq", label: "is" },
  { id: "ne", label: "is not" },
  { id: "contains", label: "contains" },
  { id: "gt", label: "more than" },
  { id: "lt", label: "less than" },
  { id: "empty", label: "is empty" },
  { id: "not_empty", label: "isn't empty" },
];

export const needsValue = (op: FilterOp): boolean => op !== "empty" && op !== "not_empty";

/** "due_date" reads "Due date". */
export function humanize(name: string): string {
  const spaced = name.replace(/_/g, " ");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export const labelOf = (name: string, def?: { label?: string } | null): string =>
  def?.label || humanize(name);

export const schemaOf = (app: DataApp, env: Env): DataSchema | null | undefined =>
  env === "live" ? app.schema : app.draftSchema;

export const entityNames = (schema: DataSchema | null | undefined): string[] =>
  Object.keys(schema?.entities ?? {});

export const initialEnv = (app: DataApp): Env => (app.live ? "live" : "preview");

/** The entity to show: the wanted one when the schema has it, else the first. */
export function pickEntity(wanted: string | null | undefined, names: readonly string[]) {
  return wanted && names.includes(wanted) ? wanted : (names[0] ?? null);
}

export const fieldsOf = (entity: EntityDef | null | undefined): [string, FieldDef][] =>
  Object.entries(entity?.fields ?? {});

const ofTypes = (entity: EntityDef | null | undefined, types: readonly string[]) =>
  fieldsOf(entity)
    .filter(([, f]) => types.includes(f.type))
    .map(([name]) => name);

export const selectFields = (entity: EntityDef | null | undefined) => ofTypes(entity, ["select"]);
export const dateFields = (entity: EntityDef | null | undefined) =>
  ofTypes(entity, ["date", "datetime"]);
export const groupFields = (entity: EntityDef | null | undefined) =>
  ofTypes(entity, ["select", "person", "boolean", "text"]);

/** The `titleField`, else the first text field, else none. */
export function titleFieldOf(entity: EntityDef | null | undefined): string | null {
  if (!entity) return null;
  if (entity.titleField) return entity.titleField;
  return ofTypes(entity, ["text"])[0] ?? null;
}

export function recordTitle(record: DataRecord, entity: EntityDef | null | undefined): string {
  const field = titleFieldOf(entity);
  const value = field ? record.data[field] : undefined;
  if (typeof value === "string" && value.trim() !== "") return value;
  return record.key || "Untitled";
}

/** People edit unless the entity is kept by agents or the app is archived. */
export const peopleEdit = (app: DataApp, entity: EntityDef | null | undefined): boolean =>
  !!entity && entity.peopleCanEdit !== false && !app.archivedAt;

/** The data of a record added with "New". */
export function newRecordData(entity: EntityDef | null | undefined): Record<string, unknown> {
  const field = titleFieldOf(entity);
  return field ? { [field]: "New record" } : {};
}

export const countText = (n: number): string => `${n} ${n === 1 ? "record" : "records"}`;

export const emptyText = (narrowed: boolean): string =>
  `No records${narrowed ? " match" : " yet"}.`;

export function isEmptyValue(value: unknown): boolean {
  return (
    value === null ||
    value === undefined ||
    value === "" ||
    (Array.isArray(value) && value.length === 0)
  );
}

/** The chip colour of a select value: its option's place, repeating over 8; others the first. */
export function optionColor(def: FieldDef | undefined, value: unknown): AvatarColor {
  const at = def?.options?.indexOf(String(value)) ?? -1;
  return AVATAR_COLORS[Math.max(at, 0) % AVATAR_COLORS.length]!;
}

/** A person's name as the views write it: agents whole, people by first name. */
export function personName(member: Member | undefined | null): string {
  if (!member || member.hidden || member.removedAt) return SOMEONE;
  return member.kind === "agent" ? member.displayName || SOMEONE : firstName(member.displayName);
}

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})/;

/** A date value as noon of its own day here, whatever the zone: never shifted by UTC. */
export function dateOfValue(value: unknown): Date | null {
  const m = typeof value === "string" ? DAY_TEXT.exec(value) : null;
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12);
  return d.getDate() === Number(m[3]) ? d : null;
}

export function datetimeOfValue(value: unknown): Date | null {
  if (typeof value !== "string" && typeof value !== "number") return null;
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** "2026-03-05" of a local day. */
export const isoDay = (d: Date): string =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** "Today", "Yesterday" or the short stamp: a date has no time of day to show. */
export function dateStamp(d: Date, now: Date): string {
  return todayAwareStamp(d, now).replace(/, \d{1,2}:\d{2} [AP]M$/, "");
}

/** A moment with its day and time: "Today, 9:05 AM", "Yesterday, 9:05 AM", "Oct 21, 9:05 AM". */
export function momentStamp(d: Date, now: Date): string {
  const day = todayAwareStamp(d, now);
  return day.includes(usTime(d)) ? day : `${day}, ${usTime(d)}`;
}

export interface ReadContext {
  member: (id: string) => Member | undefined;
  now: Date;
  locale?: string;
}

/** A value as text: what cells, chips, group keys and filter chips read. */
export function valueText(value: unknown, def: FieldDef | undefined, ctx: ReadContext): string {
  if (isEmptyValue(value)) return EMPTY_VALUE;
  switch (def?.type) {
    case "multi_select":
      return Array.isArray(value) ? value.map(String).join(", ") : String(value);
    case "person":
      return personName(ctx.member(String(value)));
    case "url":
      return String(value).replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
    case "boolean":
      return value ? "Yes" : "No";
    case "date": {
      const d = dateOfValue(value);
      return d ? dateStamp(d, ctx.now) : String(value);
    }
    case "datetime": {
      const d = datetimeOfValue(value);
      return d ? momentStamp(d, ctx.now) : String(value);
    }
    case "number":
      return typeof value === "number" ? value.toLocaleString(ctx.locale) : String(value);
    case "json":
      return JSON.stringify(value);
    default:
      return typeof value === "object" ? JSON.stringify(value) : String(value);
  }
}

/** Only http(s) addresses become links. */
export function linkOf(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

export function filterText(
  filter: DataFilter,
  entity: EntityDef | null | undefined,
  ctx: ReadContext,
) {
  const def = entity?.fields[filter.field];
  const op = FILTER_OPS.find((o) => o.id === filter.op)?.label ?? filter.op;
  const parts = [labelOf(filter.field, def), op];
  if (needsValue(filter.op)) parts.push(valueText(filter.value, def, ctx));
  return parts.join(" ");
}

export interface RowGroup {
  key: string;
  records: DataRecord[];
}

/** Rows under the displayed value of the grouping field, groups in order of first appearance. */
export function groupRecords(
  records: readonly DataRecord[],
  field: string,
  def: FieldDef | undefined,
  ctx: ReadContext,
): RowGroup[] {
  const groups = new Map<string, DataRecord[]>();
  for (const record of records) {
    const key = valueText(record.data[field], def, ctx);
    const list = groups.get(key);
    if (list) list.push(record);
    else groups.set(key, [record]);
  }
  return [...groups].map(([key, list]) => ({ key, records: list }));
}

export const NO_VALUE = "No value";

export interface BoardColumn {
  /** The option the column sets; null for "No value". */
  value: string | null;
  label: string;
  records: DataRecord[];
}

/**
 * A column per option, then one per value outside the options (so no card is lost), then "No
 * value" when any record has none.
 */
export function boardColumns(
  records: readonly DataRecord[],
  field: string,
  def: FieldDef | undefined,
): BoardColumn[] {
  const columns = new Map<string, BoardColumn>();
  for (const option of def?.options ?? []) {
    columns.set(option, { value: option, label: option, records: [] });
  }
  const none: DataRecord[] = [];
  for (const record of records) {
    const value = record.data[field];
    if (isEmptyValue(value)) {
      none.push(record);
      continue;
    }
    const key = String(value);
    let column = columns.get(key);
    if (!column) {
      column = { value: key, label: key, records: [] };
      columns.set(key, column);
    }
    column.records.push(record);
  }
  const list = [...columns.values()];
  if (none.length) list.push({ value: null, label: NO_VALUE, records: none });
  return list;
}

/** Up to two person or date fields with a value, not the grouping field. */
export function cardFields(
  record: DataRecord,
  entity: EntityDef | null | undefined,
  groupBy: string,
): string[] {
  return fieldsOf(entity)
    .filter(
      ([name, f]) =>
        name !== groupBy &&
        ["person", "date", "datetime"].includes(f.type) &&
        !isEmptyValue(record.data[name]),
    )
    .slice(0, 2)
    .map(([name]) => name);
}

/** The local day a calendar places a value on, as "YYYY-MM-DD". */
export function calendarDay(value: unknown, type: string | undefined): string | null {
  if (type === "datetime") {
    const d = datetimeOfValue(value);
    return d ? isoDay(d) : null;
  }
  const d = dateOfValue(value);
  return d ? isoDay(d) : null;
}

export interface CalendarCell {
  day: Date;
  key: string;
  inMonth: boolean;
  today: boolean;
  shown: DataRecord[];
  /** The day's records past the shown ones. */
  rest: DataRecord[];
}

/** The 42 days from the Monday on or before the first, with up to three records each. */
export function calendarCells(
  records: readonly DataRecord[],
  field: string,
  type: string | undefined,
  year: number,
  month: number,
  now: Date,
): CalendarCell[] {
  const byDay = new Map<string, DataRecord[]>();
  for (const record of records) {
    const key = calendarDay(record.data[field], type);
    if (!key) continue;
    const list = byDay.get(key);
    if (list) list.push(record);
    else byDay.set(key, [record]);
  }
  return monthGrid(year, month, 1).map((day) => {
    const key = isoDay(day);
    const all = byDay.get(key) ?? [];
    return {
      day,
      key,
      inMonth: day.getMonth() === month,
      today: sameDay(day, now),
      shown: all.slice(0, DAY_SHOWN),
      rest: all.slice(DAY_SHOWN),
    };
  });
}

export const moreText = (n: number): string => `+${n} more`;

/** "March 2026" in the user's locale. */
export const monthTitle = (year: number, month: number, locale?: string): string =>
  new Date(year, month, 1).toLocaleDateString(locale, { month: "long", year: "numeric" });

/** What an editor holds for a value: json as indented text, numbers as text. */
export function draftOf(value: unknown, def: FieldDef | undefined): unknown {
  if (def?.type === "json")
    return value === undefined || value === null ? "" : JSON.stringify(value, null, 2);
  if (def?.type === "number") return value === undefined || value === null ? "" : String(value);
  return value;
}

export type Parsed = { data: Record<string, unknown> } | { error: string };

/** Editor drafts back to values; a json field that does not parse names the field and why. */
export function parseDrafts(entity: EntityDef, drafts: Record<string, unknown>): Parsed {
  const data: Record<string, unknown> = {};
  for (const [name, def] of fieldsOf(entity)) {
    if (!(name in drafts)) continue;
    const draft = drafts[name];
    if (def.type === "json") {
      const text = typeof draft === "string" ? draft.trim() : "";
      if (text === "") {
        data[name] = null;
        continue;
      }
      try {
        data[name] = JSON.parse(text);
      } catch (error) {
        return { error: `${labelOf(name, def)} isn't valid JSON: ${(error as Error).message}` };
      }
    } else if (def.type === "number") {
      const text = typeof draft === "string" ? draft.trim() : String(draft ?? "");
      if (text === "") data[name] = null;
      else {
        const n = Number(text);
        if (!Number.isFinite(n)) return { error: `${labelOf(name, def)} needs a number.` };
        data[name] = n;
      }
    } else data[name] = draft;
  }
  return { data };
}

/** The fields whose JSON form differs from the record's. */
export function changedFields(
  before: Record<string, unknown>,
  after: Record<string, unknown>,
): Record<string, unknown> {
  const changed: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(after)) {
    if (JSON.stringify(value ?? null) !== JSON.stringify(before[name] ?? null)) {
      changed[name] = value;
    }
  }
  return changed;
}

/** "Added by Mira today at 9:05 AM · changed by Scout Oct 21 at 4:10 PM". */
export function recordStamp(record: DataRecord, ctx: ReadContext): string {
  const when = (at: DateInput) => sentenceDate(at, ctx.now, { time: true });
  const added = `Added by ${personName(ctx.member(record.createdBy))} ${when(record.createdAt)}`;
  const changedAt = datetimeOfValue(record.updatedAt);
  if (!changedAt) return added;
  return `${added} · changed by ${personName(record.updatedBy ? ctx.member(record.updatedBy) : undefined)} ${when(changedAt)}`;
}
