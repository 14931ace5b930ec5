// The price table's texts, the editor's rows and the checks before saving.
import { parseAmount, plainNumber } from "../budgets";
import type { Price } from "../client";

/** One row of the editor, as typed. */
export interface PriceRow {
  model: string;
  input: string;
  output: string;
  cacheRead: string;
  cacheWrite: string;
}

export type PriceField = keyof PriceRow;

export const EMPTY_ROW: PriceRow = {
  model: "",
  input: "",
  output: "",
  cacheRead: "",
  cacheWrite: "",
};

export function modelLabel(model: string): string {
  return model === "*" ? "Any other model" : model;
}

/** "$" with up to four decimals; "As input" for a cache price left to the input's. */
export function priceText(usd: number | null): string {
  if (usd == null) return "As input";
  return `$${plainNumber(Number(usd.toFixed(4)))}`;
}

export function emptyText(unpriced: number): string {
  if (unpriced > 0) {
    const runs = unpriced === 1 ? "1 run has" : `${unpriced} runs have`;
    return `${runs} no cost: Codex doesn't report one. Set what its models cost and reports price those runs, earlier ones too.`;
  }
  return "Claude Code reports what each run costs. For runtimes that don't, like Codex, set what their models cost here.";
}

export function rowsOf(prices: readonly Price[]): PriceRow[] {
  if (prices.length === 0) return [{ ...EMPTY_ROW }];
  return prices.map((p) => ({
    model: p.model,
    input: plainNumber(p.input),
    output: plainNumber(p.output),
    cacheRead: p.cacheRead == null ? "" : plainNumber(p.cacheRead),
    cacheWrite: p.cacheWrite == null ? "" : plainNumber(p.cacheWrite),
  }));
}

/** The fields of a row that can't be saved, and why the first of them can't. */
export interface RowProblem {
  fields: PriceField[];
  reason: string;
}

const sameName = (model: string) => model.trim().toLowerCase();

function priceOk(text: string, optional: boolean): boolean {
  if (optional && text.trim() === "") return true;
  return parseAmount(text) >= 0;
}

/** Per row: null when it can be saved. */
export function checkRows(rows: readonly PriceRow[]): (RowProblem | null)[] {
  const seen = new Map<string, number>();
  for (const r of rows) seen.set(sameName(r.model), (seen.get(sameName(r.model)) ?? 0) + 1);
  return rows.map((r) => {
    const fields: PriceField[] = [];
    const reasons: string[] = [];
    const model = r.model.trim();
    if (!model) {
      fields.push("model");
      reasons.push("Every model needs a name.");
    } else if (model.includes("*") && model !== "*") {
      fields.push("model");
      reasons.push("* stands alone: it covers any other model.");
    } else if ((seen.get(sameName(model)) ?? 0) > 1) {
      fields.push("model");
      reasons.push(`${modelLabel(model)} is listed twice.`);
    }
    const prices: [PriceField, boolean][] = [
      ["input", priceOk(r.input, false)],
      ["output", priceOk(r.output, false)],
      ["cacheRead", priceOk(r.cacheRead, true)],
      ["cacheWrite", priceOk(r.cacheWrite, true)],
    ];
    for (const [field, ok] of prices) if (!ok) fields.push(field);
    if (prices.some(([, ok]) => !ok))
      reasons.push("Prices are dollars per million tokens, 0 or more.");
    return fields.length ? { fields, reason: reasons[0]! } : null;
  });
}

/** Saving is allowed when no row has a problem; no rows at all clears the table. */
export function rowsValid(rows: readonly PriceRow[]): boolean {
  return checkRows(rows).every((p) => p === null);
}

/** A row nothing was typed into yet: not marked, though it still can't be saved. */
export function rowBlank(r: PriceRow): boolean {
  return Object.values(r).every((v) => v.trim() === "");
}

/** What is sent: names trimmed, empty cache prices as null. */
export function pricesOf(rows: readonly PriceRow[]): Price[] {
  const cache = (text: string) => (text.trim() === "" ? null : parseAmount(text));
  return rows.map((r) => ({
    model: r.model.trim(),
    input: parseAmount(r.input),
    output: parseAmount(r.output),
    cacheRead: cache(r.cacheRead),
    cacheWrite: cache(r.cacheWrite),
  }));
}
