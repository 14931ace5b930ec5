// @vitest-environment node
// The CSV reader over a 2 MiB file: the 500 rows the text viewer shows (goal: under 5 ms), and,
// for scale, every row of the same file. The rows mix quoted fields with delimiters, doubled
// quotes and line breaks inside, as exported sheets do. Run by scripts/bench.d/files-csv, or by
// hand: cd web && npx vitest bench --run bench/csv.bench.ts
import { afterAll, bench, describe } from "vitest";
import { readCsv } from "../src/files/rules";
import { median, ms, percentile } from "./stats.mjs";

const MIB = 1024 * 1024;

function csvOf(bytes: number): string {
  const rows = ["id,name,team,amount,note,updated"];
  let size = rows[0]!.length + 1;
  for (let i = 0; size < bytes; i++) {
    const note =
      i % 7 === 0
        ? `"Asked for a ""quick"" look, then:\nmoved to Q${(i % 4) + 1}, again"`
        : i % 3 === 0
          ? `"Paid in two parts, ${i % 90} days apart"`
          : `Plain note number ${i}`;
    const row = `${i},Person ${i} Lastname,Team ${i % 40},${(i * 37.13).toFixed(2)},${note},2026-03-${String((i % 28) + 1).padStart(2, "0")}T09:${String(i % 60).padStart(2, "0")}:00Z`;
    rows.push(row);
    size += row.length + 2;
  }
  return "\uFEFF" + rows.join("\r\n") + "\r\n";
}

const TEXT = csvOf(2 * MIB);
let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};
const samples = new Map<string, number[]>();
const facts = new Map<string, string>();

function timed(name: string, limit: number) {
  return () => {
    const t0 = performance.now();
    const result = readCsv(TEXT, { limit });
    const t = performance.now() - t0;
    if (measuring) samples.set(name, [...(samples.get(name) ?? []), t]);
    facts.set(
      name,
      `${result.rows.length.toLocaleString("en")} rows, truncated ${result.truncated}`,
    );
  };
}

describe(`readCsv over ${(TEXT.length / MIB).toFixed(2)} MiB of CSV`, () => {
  bench("the first 500 rows (the text viewer)", timed("500 rows", 500), {
    iterations: 200,
    warmupIterations: 20,
    time: 0,
    warmupTime: 0,
    setup,
  });
  bench("every row (for scale)", timed("every row", Number.MAX_SAFE_INTEGER), {
    iterations: 20,
    warmupIterations: 3,
    time: 0,
    warmupTime: 0,
    setup,
  });
});

afterAll(() => {
  const lines = [
    `CSV reader, ${(TEXT.length / MIB).toFixed(2)} MiB file (goal for 500 rows: under 5 ms)`,
    "| read | median | 95th percentile | result |",
    "|---|---|---|---|",
  ];
  for (const [name, times] of samples) {
    lines.push(
      `| ${name} | ${ms(median(times))} | ${ms(percentile(times, 0.95))} | ${facts.get(name)} |`,
    );
  }
  console.log(lines.join("\n"));
});
