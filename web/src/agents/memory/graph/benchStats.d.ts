// The bench harnesses' plain-script statistics, typed for the graph benchmark.
declare module "*/bench/stats.mjs" {
  export function percentile(values: readonly number[], p: number): number;
  export function median(values: readonly number[]): number;
  export function ms(value: number): string;
}
