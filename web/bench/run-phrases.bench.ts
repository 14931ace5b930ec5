// @vitest-environment node
// A live run card recomputes its run's phase every second, and its phrases and trail when it
// unfolds: here over a run with 5,000 activity entries (goal: median under 10 ms for all three
// together). The phase walks back from the newest entry, so it costs what it shows. The activity
// mixes what agents report: thoughts, plans, reads across folders, edits, commands, searches,
// web reads, workspace and MCP tools, notes and replies. Run by scripts/bench.d/run-phrases,
// or by hand: cd web && npx vitest bench --run bench/run-phrases.bench.ts
import { afterAll, bench, describe } from "vitest";
import { runPhase, runTrail, toolPhrase, type ActivityEntry } from "../src/agents/runs/phrases";
import { sampled } from "./sampled";

const ENTRIES = 5000;
const FOLDERS = ["src", "src/app", "src/lib/live", "tests/unit", "docs", "C:\\work\\api"];
const COMMANDS = [
  "npm test",
  "npx eslint src --fix",
  "npx tsc --noEmit",
  "pnpm add zod",
  "npm run build",
  "git commit -m 'Fix the failing import'",
  "git diff HEAD~1",
  "rg --line-number TODO src",
  "npm run dev -- --port 5173",
  "curl -s https://api.example.com/health",
  "make release",
];

function activityOf(count: number): ActivityEntry[] {
  const start = Date.UTC(2026, 2, 14, 9, 0, 0);
  const out: ActivityEntry[] = [];
  for (let i = 0; i < count; i++) {
    const at = new Date(start + i * 1500).toISOString();
    const folder = FOLDERS[i % FOLDERS.length]!;
    const sep = folder.includes("\\") ? "\\" : "/";
    const file = `${folder}${sep}module${i % 97}.ts`;
    let entry: ActivityEntry;
    switch (i % 16) {
      case 0:
        entry = {
          kind: "status",
          text: `Thinking (step ${i}): about why ${file} fails when the cache is cold and the\nretry loop gives up early.`,
        };
        break;
      case 1:
        entry = { kind: "status", text: `Planning (${i % 7}/7 done): Ship the cache fix` };
        break;
      case 2:
      case 3:
      case 4:
        entry = { kind: "tool", text: `Reading ${file}` };
        break;
      case 5:
        entry = { kind: "tool", text: `Editing ${file}` };
        break;
      case 6:
      case 7:
        entry = { kind: "tool", text: `Running ${COMMANDS[i % COMMANDS.length]}` };
        break;
      case 8:
        entry = { kind: "tool", text: `Searching code for "retryDelay${i % 13}"` };
        break;
      case 9:
        entry = { kind: "tool", text: `Reading https://www.example.com/docs/page-${i % 50}` };
        break;
      case 10:
        entry = { kind: "tool", text: "Using mcp__github__createPullRequest (github)" };
        break;
      case 11:
        entry = { kind: "tool", text: "Using room_history (pellmora)" };
        break;
      case 12:
        entry = { kind: "status", text: `Compacting the context   (${i} tokens)` };
        break;
      case 13:
        entry = {
          kind: "tool",
          text: `Searching the web for "cache stampede ${"x".repeat(i % 60)}"`,
        };
        break;
      case 14:
        entry = { kind: "tool", text: `Checked ${"a long tool line ".repeat(20)}` };
        break;
      default:
        entry =
          i % 160 === 15
            ? { kind: "attention", text: "Wants to push" }
            : { kind: "text", text: "…" };
    }
    out.push({ ...entry, at });
  }
  // End in the working phase, as a card mostly is.
  out.push({
    kind: "tool",
    text: `Running ${COMMANDS[0]}`,
    at: new Date(start + count * 1500).toISOString(),
  });
  return out;
}

const ACTIVITY = activityOf(ENTRIES);
const { options, note, table } = sampled(200, 20);

function timed(name: string, work: () => string) {
  return () => {
    const t0 = performance.now();
    const fact = work();
    const t = performance.now() - t0;
    note(name, t, fact);
  };
}

describe(`a run with ${ENTRIES.toLocaleString("en")} activity entries`, () => {
  bench(
    "every entry's phrase",
    timed("phrases", () => `${ACTIVITY.map(toolPhrase).length} phrases`),
    options,
  );
  bench(
    "the trail",
    timed("trail", () => `${runTrail(ACTIVITY).length} trail items`),
    options,
  );
  bench(
    "the phase with its visible trail",
    timed("phase", () => {
      const phase = runPhase(ACTIVITY);
      return `${phase.phase}, “${phase.doing}”, ${phase.visible.length} shown`;
    }),
    options,
  );
  bench(
    "all three together",
    timed("all three", () => {
      const phrases = ACTIVITY.map(toolPhrase);
      const trail = runTrail(ACTIVITY, phrases);
      const phase = runPhase(ACTIVITY);
      return `${phrases.length} phrases, ${trail.length} trail items, ${phase.phase}`;
    }),
    options,
  );
});

afterAll(() =>
  console.log(
    table(
      `Run phrases, ${ACTIVITY.length.toLocaleString("en")} activity entries (goal for all three: median under 10 ms)`,
    ),
  ),
);
