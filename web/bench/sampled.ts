// The harness the Node benchmarks share: fixed rounds, samples kept only from measured ones
// (not warm-up), and a table of each piece of work's median and 95th percentile.
import { median, ms, percentile } from "./stats.mjs";

export function sampled(iterations: number, warmupIterations: number) {
  const samples = new Map<string, number[]>();
  const facts = new Map<string, string>();
  let measuring = false;
  const setup = (_task: unknown, mode: "warmup" | "run") => {
    measuring = mode === "run";
  };
  return {
    options: { iterations, warmupIterations, time: 0, warmupTime: 0, setup },
    /** One measured time of `name`, with what it worked out. */
    note(name: string, t: number, fact: string) {
      if (measuring) samples.set(name, [...(samples.get(name) ?? []), t]);
      facts.set(name, fact);
    },
    /** The table under `title`, one row per piece of work. */
    table(title: string): string {
      const lines = [title, "| work | median | 95th percentile | result |", "|---|---|---|---|"];
      for (const [name, times] of samples) {
        lines.push(
          `| ${name} | ${ms(median(times))} | ${ms(percentile(times, 0.95))} | ${facts.get(name)} |`,
        );
      }
      return lines.join("\n");
    },
  };
}
