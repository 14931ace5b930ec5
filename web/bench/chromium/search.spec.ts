// The search dialog's figures in Chromium: the built client against the stand-in, filled with
// 5,000 people, 300 agents and 2,000 conversations (bench/search-workspace.ts), timed in the
// page by probe/search-probe.js. Per run: Ctrl+K to the dialog painted, then each query of
// QUERIES typed letter by letter, keydown to the frame painted with its results; then the same
// again in a second opening of the dialog (the index built). The server's message answers are
// held back while typing, so a key's figure is the dialog's own re-render (the message search
// waits 200 ms after the last key anyway). Run by scripts/bench.d/search (PELLMORA_WEB_DIST
// picks the built client); PELLMORA_BENCH_PROFILE=keys or PELLMORA_BENCH_TRACE=keys profiles
// or traces the last query ("from:@…") in the second opening of the first run.
import { resolve } from "node:path";
import { expect, test } from "../../e2e/fixtures";
import { signIn } from "../../e2e/session";
import { median, ms, percentile } from "../stats.mjs";
import { workspacePlan, QUERIES } from "../search-workspace";
import { profiled, traced } from "./profile";

const PROBES = ["room-probe.js", "search-probe.js"].map((name) =>
  resolve(import.meta.dirname, "../probe", name),
);
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);
// PELLMORA_BENCH_SEARCH_SMALL=1 types the same queries in the stand-in's own small workspace,
// for comparison.
const SMALL = !!process.env.PELLMORA_BENCH_SEARCH_SMALL;
const steps = (name: string) => new Set((process.env[name] ?? "").split(",").filter(Boolean));
const PROFILE = steps("PELLMORA_BENCH_PROFILE");
const TRACE = steps("PELLMORA_BENCH_TRACE");

interface Key {
  ms: number;
  value: string;
  /** The results, and the rows of them mounted. */
  rows: number;
  mounted: number;
  /** Keydown to the input event; React's render and commit; from there to the paint. */
  toInput: number;
  react: number;
  afterReact: number;
  longestTask: number | null;
}

type Variant = "first" | "again";
const VARIANTS: Variant[] = ["first", "again"];
const NAMES: Record<Variant, string> = {
  first: "first opening",
  again: "second opening",
};

test("search dialog figures", async ({ browser, standinServer, appUrl }) => {
  const plan = workspacePlan();
  const opens: { ms: number; longestTask: number | null }[] = [];
  // Per variant and query, the keys of each run.
  const typed = new Map(
    VARIANTS.map((v) => [v, new Map<string, Key[][]>(QUERIES.map((q) => [q, []]))]),
  );
  const outsideChanges = new Set<string>();
  for (let run = 0; run < RUNS; run++) {
    await standinServer.control("POST", "/_control/reset");
    const added = SMALL
      ? { people: 0, agents: 0, rooms: 0, dms: 0 }
      : ((await standinServer.control("POST", "/_control/bench/workspace", {
          viewer: "mira@example.com",
          ...plan,
        })) as { people: number; agents: number; rooms: number; dms: number });
    const context = await browser.newContext({
      baseURL: appUrl,
      viewport: { width: 1280, height: 800 },
    });
    const page = await context.newPage();
    for (const path of PROBES) await page.addInitScript({ path });
    await signIn(page, standinServer);
    // Every conversation is in the store once the last room is listed.
    if (!SMALL) {
      await expect(
        page
          .getByRole("region", { name: "Rooms" })
          .getByText(plan.rooms.at(-1)!.name, { exact: true }),
      ).toBeAttached({ timeout: 60_000 });
    }
    await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
    // The composer is its own chunk, loaded after the view, and takes the focus when it comes;
    // it keeps Ctrl+K for its links, so the keys go to the page.
    await expect(page.locator("main.pm-main .pm-composer__input")).toBeVisible();
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const call = (name: string, ...args: unknown[]) =>
      page.evaluate(
        // eslint-disable-next-line @typescript-eslint/no-explicit-any
        ([n, a]) => (window as any).__pmSearch[n as string](...(a as unknown[])),
        [name, args] as const,
      );
    await standinServer.control("POST", "/_control/delay-next", {
      hold: true,
      path: "/api/search",
      times: 100_000,
    });
    const cdp =
      run === 0 && PROFILE.size + TRACE.size > 0 ? await context.newCDPSession(page) : null;

    for (const variant of VARIANTS) {
      await call("armOpen");
      await page.keyboard.press("Control+K");
      const open = await call("awaitOpen");
      // The first opening builds the index; the second finds it built.
      if (variant === "first") opens.push(open);
      for (const [i, query] of QUERIES.entries()) {
        await call("armKeys");
        const typing = async () => {
          let count = 0;
          for (const ch of query) {
            await page.keyboard.press(ch === " " ? "Space" : ch);
            await call("awaitKeys", (count += 1));
          }
        };
        const label = `"${query}" typed (${NAMES[variant]})`;
        const traceIt = cdp && i === QUERIES.length - 1 && variant === "again";
        if (traceIt && PROFILE.has("keys")) await profiled(cdp, label, typing);
        else if (traceIt && TRACE.has("keys")) await traced(cdp, label, typing, 30);
        else await typing();
        const { keys, outside }: { keys: Key[]; outside: string[] } = await call("stopKeys");
        typed.get(variant)!.get(query)!.push(keys);
        for (const o of outside) outsideChanges.add(o);
        console.log(
          `run ${run + 1}, ${NAMES[variant]}: "${query}" ${keys
            .map(
              (k) => `${ms(k.ms)} (${k.rows} results, ${k.mounted} mounted; React ${ms(k.react)})`,
            )
            .join(", ")}`,
        );
        await call("clear");
      }
      await page.keyboard.press("Escape");
      await expect(page.locator(".pm-search")).toHaveCount(0);
    }
    console.log(
      `run ${run + 1}: ${added.people} people, ${added.agents} agents, ${added.rooms + added.dms} conversations added; opened in ${ms(opens.at(-1)!.ms)}`,
    );
    await standinServer.control("POST", "/_control/delay-release");
    await context.close();
  }

  const times = (keys: Key[], f: (k: Key) => number = (k) => k.ms) => keys.map(f);
  const tasks = (keys: Key[]) =>
    keys.map((k) => k.longestTask).filter((t): t is number => typeof t === "number");
  const lines = [
    `Chromium ${browser.version()}, ${RUNS} runs, window 1280 × 800; ${SMALL ? "the stand-in's own small workspace" : `${plan.people.length} people, ${plan.agents.length} agents, ${plan.rooms.length + plan.dms.length} conversations added to the seed`}`,
    "| what | median | 95th percentile | target | notes |",
    "|---|---|---|---|---|",
    `| Ctrl+K to the dialog painted (first opening: the index built) | ${ms(median(opens.map((o) => o.ms)))} | | | longest task ${ms(Math.max(...opens.map((o) => o.longestTask ?? NaN)))} |`,
  ];
  for (const variant of VARIANTS) {
    const every: Key[] = [];
    for (const [query, runs] of typed.get(variant)!) {
      const keys = runs.flat();
      every.push(...keys);
      const rows = keys.map((k) => k.rows);
      const mounted = keys.map((k) => k.mounted);
      lines.push(
        `| "${query}", a key (${NAMES[variant]}) | ${ms(median(times(keys)))} | ${ms(percentile(times(keys), 0.95))} | ≤ 16 ms | ${Math.min(...rows)} to ${Math.max(...rows)} results, at most ${Math.max(...mounted)} rows mounted; React's render and commit median ${ms(median(times(keys, (k) => k.react)))}, longest task ${ms(Math.max(0, ...tasks(keys)))} |`,
      );
    }
    lines.push(
      `| every key (${NAMES[variant]}) | ${ms(median(times(every)))} | ${ms(percentile(times(every), 0.95))} | ≤ 16 ms | ${every.length} keys; React median ${ms(median(times(every, (k) => k.react)))} |`,
    );
  }
  lines.push(
    `DOM changes outside the dialog while typing: ${[...outsideChanges].join(", ") || "none"}`,
  );
  // Each prefix's median over the runs with the results it finds: where the time goes.
  for (const variant of VARIANTS) {
    lines.push(`Per key, ${NAMES[variant]} (median over runs, results):`);
    for (const runs of typed.get(variant)!.values()) {
      const perKey = runs[0]!.map((k, n) => {
        const at = runs.map((r) => r[n]?.ms).filter((t): t is number => t !== undefined);
        return `"${k.value}" ${ms(median(at))} (${k.rows})`;
      });
      lines.push(`  ${perKey.join(", ")}`);
    }
  }
  console.log(lines.join("\n"));
});
