// @vitest-environment node
// The previews' highlighter over 1 MiB of TypeScript, and over 1 MiB that opens a string or a
// comment and never closes it (which must not be slower: such a run is read once, not retried
// at every later character). Run by scripts/bench.d/highlight, or by hand:
// cd web && npx vitest bench --run bench/highlight.bench.ts
import { afterAll, bench, describe } from "vitest";
import { highlight } from "../src/files/highlight/engine";
import { median, ms, percentile } from "./stats.mjs";

const MIB = 1024 * 1024;

const SAMPLE = `// A store of rows with listeners, as code in a real file looks.
import { useEffect, useState } from "react";
import type { Row, Listener } from "./types";

export interface StoreOptions {
  /** How many rows are kept before the oldest go. */
  limit?: number;
  name: string;
}

const DEFAULT_LIMIT = 1_000;
const HEX = 0xff_ff;

export class Store<T extends Row> {
  private rows: T[] = [];
  private listeners = new Set<Listener>();

  constructor(private readonly options: StoreOptions) {}

  add(row: T): void {
    const limit = this.options.limit ?? DEFAULT_LIMIT;
    this.rows = [...this.rows, row].slice(-limit);
    for (const listener of this.listeners) listener(\`added \${row.id} to \${this.options.name}\`);
  }

  /* Rows whose score passes the bar, best first. */
  best(bar = 0.75e1): T[] {
    return this.rows.filter((r) => r.score >= bar && r.kind !== 'hidden').sort((a, b) => b.score - a.score);
  }
}

export function useStore<T extends Row>(store: Store<T>): readonly T[] {
  const [rows, setRows] = useState<readonly T[]>(() => store.best());
  useEffect(() => {
    if (typeof window === "undefined") return undefined;
    return store.subscribe(() => setRows(store.best(HEX / 4096)));
  }, [store]);
  return rows;
}
`;

function fill(unit: string, size: number): string {
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}

const CASES: { name: string; text: string; language: string }[] = [
  { name: "1 MiB of TypeScript", text: fill(SAMPLE, MIB), language: "typescript" },
  {
    name: "1 MiB unterminated string (one line)",
    text: `const s = "${fill("a \\\" /* 'x' ", MIB - 11)}`,
    language: "typescript",
  },
  {
    name: "1 MiB unterminated block comment",
    text: `/*${fill(SAMPLE.replaceAll("*/", "* /"), MIB - 2)}`,
    language: "typescript",
  },
  {
    name: "1 MiB unterminated template string",
    text: `\`${fill(SAMPLE.replaceAll("`", "'"), MIB - 1)}`,
    language: "typescript",
  },
  {
    name: "1 MiB of JSON keys, the last never closed",
    text: `{${fill('"key": 12, ', MIB - 4)}"k`,
    language: "json",
  },
];

let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};
const times = new Map<string, number[]>(CASES.map((c) => [c.name, []]));
const counts = new Map<string, number>();

describe("previews' highlighter", () => {
  for (const c of CASES) {
    bench(
      c.name,
      () => {
        const t0 = performance.now();
        const tokens = highlight(c.text, c.language);
        if (measuring) times.get(c.name)!.push(performance.now() - t0);
        counts.set(c.name, tokens.length);
      },
      { iterations: 20, warmupIterations: 3, time: 0, warmupTime: 0, setup },
    );
  }
});

afterAll(() => {
  const lines = [
    "| text | median | 95th percentile | tokens |",
    "|---|---|---|---|",
    ...CASES.map((c) => {
      const t = times.get(c.name)!;
      return `| ${c.name} | ${ms(median(t))} | ${ms(percentile(t, 0.95))} | ${counts.get(c.name)} |`;
    }),
  ];
  console.log(lines.join("\n"));
});
