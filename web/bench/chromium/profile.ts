// Where the page's time goes during one step: Chromium's sampling profiler through CDP, self
// time summed per function. Used by room.spec.ts when PELLMORA_BENCH_PROFILE is set; build the
// client with `--minify false` for readable names.
import type { CDPSession } from "@playwright/test";

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  children?: number[];
}
interface Profile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

export async function profiled<T>(
  cdp: CDPSession,
  label: string,
  work: () => Promise<T>,
  top = Number(process.env.PELLMORA_BENCH_TOP) || 15,
): Promise<T> {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  await cdp.send("Profiler.start");
  const result = await work();
  const { profile } = (await cdp.send("Profiler.stop")) as unknown as { profile: Profile };
  const byNode = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const keyOf = (id: number) => {
    const frame = byNode.get(id)!.callFrame;
    const file = frame.url.split("/").pop() || "(native)";
    return `${frame.functionName || "(anonymous)"} ${file}:${frame.lineNumber + 1}`;
  };
  // Self time, and total time (the function anywhere on the stack, once a sample).
  const self = new Map<string, number>();
  const inclusive = new Map<string, number>();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const us = profile.timeDeltas[i] ?? 0;
    const key = keyOf(id);
    self.set(key, (self.get(key) ?? 0) + us);
    const seen = new Set<string>();
    for (let at: number | undefined = id; at !== undefined; at = parent.get(at)) {
      const k = keyOf(at);
      if (seen.has(k) || k.startsWith("(root)")) continue;
      seen.add(k);
      inclusive.set(k, (inclusive.get(k) ?? 0) + us);
    }
    total += us;
  });
  const table = (m: Map<string, number>) =>
    [...m.entries()]
      .sort((x, y) => y[1] - x[1])
      .slice(0, top)
      .map(
        ([key, us]) =>
          `  ${(us / 1000).toFixed(1).padStart(8)} ms ${((100 * us) / total).toFixed(0).padStart(3)} %  ${key}`,
      )
      .join("\n");
  console.log(
    `profile of ${label} (${(total / 1000).toFixed(0)} ms sampled)\nself time:\n${table(self)}\ntotal time:\n${table(inclusive)}`,
  );
  return result;
}

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string };
}

/**
 * The renderer's main-thread work during one step, from Chromium's timeline trace: total time
 * per event name (style, layout, paint, script, observers…). Events nest, so the rows overlap.
 */
export async function traced<T>(
  cdp: CDPSession,
  label: string,
  work: () => Promise<T>,
  top = 14,
): Promise<T> {
  const events: TraceEvent[] = [];
  // The protocol types the events as string maps; they carry numbers too.
  const onData = (data: { value: object[] }) => {
    events.push(...(data.value as TraceEvent[]));
  };
  cdp.on("Tracing.dataCollected", onData);
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,blink,disabled-by-default-devtools.timeline",
    transferMode: "ReportEvents",
  });
  const result = await work();
  const complete = new Promise<void>((done) => cdp.once("Tracing.tracingComplete", () => done()));
  await cdp.send("Tracing.end");
  await complete;
  cdp.off("Tracing.dataCollected", onData);
  const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const totals = new Map<string, { us: number; count: number }>();
  for (const e of events) {
    if (!main || e.pid !== main.pid || e.tid !== main.tid || e.ph !== "X" || !e.dur) continue;
    const t = totals.get(e.name) ?? { us: 0, count: 0 };
    t.us += e.dur;
    t.count += 1;
    totals.set(e.name, t);
  }
  const lines = [...totals.entries()]
    .sort((a, b) => b[1].us - a[1].us)
    .slice(0, top)
    .map(
      ([name, t]) =>
        `  ${(t.us / 1000).toFixed(1).padStart(8)} ms ${String(t.count).padStart(6)}×  ${name}`,
    );
  console.log(
    `trace of ${label}, main thread by event (nested events overlap):\n${lines.join("\n")}`,
  );
  return result;
}
