// Table blocks: columns, cell formats, sorting and the ten-row fold.
import { defaultLocale } from "../../../lib/dates";
import type { Block } from "../../types";
import { list, record, text } from "./layout";
import { NO_VALUE, plainValue, toNumber } from "./numbers";

export type CellFormat = "number" | "currency" | "percent" | "person" | "status" | "text";
export type Align = "left" | "right" | "center";

export interface TableColumn {
  key: string;
  label: string;
  align: Align;
  format: CellFormat;
}

export type TableRow = Record<string, unknown>;

export interface TableData {
  columns: TableColumn[];
  rows: TableRow[];
  caption: string;
  sortable: boolean;
}

const FORMATS = new Set<string>(["number", "currency", "percent", "person", "status"]);
const ALIGNS = new Set<string>(["left", "right", "center"]);
const NUMERIC = new Set<CellFormat>(["number", "currency", "percent"]);

export function column(key: string, label: string, format: unknown = "text", align?: unknown) {
  const f: CellFormat =
    typeof format === "string" && FORMATS.has(format) ? (format as CellFormat) : "text";
  const a: Align =
    typeof align === "string" && ALIGNS.has(align)
      ? (align as Align)
      : NUMERIC.has(f)
        ? "right"
        : "left";
  return { key, label, format: f, align: a };
}

/** The table of a block. Without columns, the rows' own keys make them, so no cell is lost. */
export function readTable(block: Block): TableData {
  const rows = list(block.rows).map(record);
  let columns = list(block.columns)
    .map(record)
    .filter((c) => typeof c.key === "string" && c.key !== "")
    .map((c) => column(c.key as string, text(c.label, c.key as string), c.format, c.align));
  if (columns.length === 0) {
    const keys = new Set<string>();
    for (const row of rows) for (const key of Object.keys(row)) keys.add(key);
    columns = [...keys].map((key) => column(key, key));
  }
  return { columns, rows, caption: text(block.caption), sortable: block.sortable === true };
}

export type StatusTone = "danger" | "success" | "neutral";

const DANGER_WORDS = /\b(fail|lost|down|error)/i;
const SUCCESS_WORDS = /\b(pass|won|ok|done|healthy)/i;

/**
 * The pill tone of a status text. Words are matched where they begin, so "failed" and
 * "errors" are danger while "broken" (which holds "ok") and "unhealthy" stay neutral.
 */
export function statusTone(value: string): StatusTone {
  if (DANGER_WORDS.test(value)) return "danger";
  if (SUCCESS_WORDS.test(value)) return "success";
  return "neutral";
}

const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(locale: string, currency: boolean): Intl.NumberFormat {
  const key = `${locale}|${currency}`;
  let format = numberFormats.get(key);
  if (!format) {
    try {
      format = new Intl.NumberFormat(
        locale,
        currency
          ? {
              style: "currency",
              currency: "USD",
              minimumFractionDigits: 0,
              maximumFractionDigits: 0,
            }
          : undefined,
      );
    } catch {
      format = new Intl.NumberFormat(
        "en-US",
        currency ? { style: "currency", currency: "USD", maximumFractionDigits: 0 } : undefined,
      );
    }
    numberFormats.set(key, format);
  }
  return format;
}

/**
 * A cell as text. Numeric formats show non-numeric text as it is ("n/a") but never NaN or
 * Infinity; a person shows the member's name.
 */
export function formatCell(
  value: unknown,
  format: CellFormat,
  nameOf: (id: string) => string,
  locale: string = defaultLocale(),
): string {
  if (value === null || value === undefined) return "";
  if (format === "person")
    return typeof value === "string" && value ? nameOf(value) : plainValue(value);
  if (!NUMERIC.has(format)) return plainValue(value);
  const n = toNumber(value);
  if (n === null) return plainValue(value) || NO_VALUE;
  if (format === "currency") return numberFormat(locale, true).format(n);
  const grouped = numberFormat(locale, false).format(n);
  return format === "percent" ? `${grouped}%` : grouped;
}

// Sorting

export interface SortOrder {
  key: string;
  dir: "asc" | "desc";
}

/** A header click: a new column sorts ascending, the same one flips. */
export function nextSort(current: SortOrder | null, key: string): SortOrder {
  if (current?.key === key && current.dir === "asc") return { key, dir: "desc" };
  return { key, dir: "asc" };
}

type SortKey = { kind: 0; n: number } | { kind: 1; s: string } | { kind: 2 };

/**
 * Rows sorted by one column: numbers numerically, others as text (numbers before text);
 * empty cells stay last either way. `textOf` gives the shown text (a person's name).
 */
export function sortRows(
  rows: readonly TableRow[],
  col: TableColumn,
  dir: "asc" | "desc",
  textOf: (row: TableRow) => string,
  locale: string = defaultLocale(),
): TableRow[] {
  let collator: Intl.Collator;
  try {
    collator = new Intl.Collator(locale, { numeric: true, sensitivity: "base" });
  } catch {
    collator = new Intl.Collator("en-US", { numeric: true, sensitivity: "base" });
  }
  const keyOf = (row: TableRow): SortKey => {
    const raw = row[col.key];
    if (col.format !== "person") {
      const n = toNumber(raw);
      if (n !== null) return { kind: 0, n };
    }
    const s = textOf(row).trim();
    return s === "" || s === NO_VALUE ? { kind: 2 } : { kind: 1, s };
  };
  const sign = dir === "asc" ? 1 : -1;
  return rows
    .map((row, index) => ({ row, index, key: keyOf(row) }))
    .sort((a, b) => {
      if (a.key.kind === 2 || b.key.kind === 2) {
        return a.key.kind - b.key.kind || a.index - b.index;
      }
      let c: number;
      if (a.key.kind === 0 && b.key.kind === 0) c = a.key.n - b.key.n;
      else if (a.key.kind === 1 && b.key.kind === 1) c = collator.compare(a.key.s, b.key.s);
      else c = a.key.kind - b.key.kind;
      return c * sign || a.index - b.index;
    })
    .map((x) => x.row);
}

// The fold

export const FOLDED_ROWS = 10;

export interface Fold {
  shown: number;
  /** "{shown} of {total}" while folded; null when everything shows. */
  count: string | null;
  /** The button: "Show all", "Show fewer", or none for short tables. */
  toggle: "Show all" | "Show fewer" | null;
}

export function fold(total: number, expanded: boolean): Fold {
  if (total <= FOLDED_ROWS) return { shown: total, count: null, toggle: null };
  if (expanded) return { shown: total, count: null, toggle: "Show fewer" };
  return { shown: FOLDED_ROWS, count: `${FOLDED_ROWS} of ${total}`, toggle: "Show all" };
}
