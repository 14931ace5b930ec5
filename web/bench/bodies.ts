// Message bodies the render benchmarks time, in jsdom (markdown.bench.ts) and in Chromium.

export const PLAIN =
  "Two deploys went out yesterday, both green. I'll look at the flaky one after lunch.";

/** A typical message: emphasis, inline code, a bare link, a list. */
export const FORMATTED = [
  "**Heads up:** the `deploy` job now waits for review on staging.example.dev/runs.",
  "",
  "- retries are capped at _three_",
  "- logs stay for 30 days",
].join("\n");

// About 1 KB of TypeScript.
const CODE = [
  "export async function retry<T>(work: () => Promise<T>, times = 3): Promise<T> {",
  "  let last: unknown;",
  "  for (let attempt = 0; attempt < times; attempt++) {",
  "    try {",
  "      return await work();",
  "    } catch (error) {",
  "      last = error;",
  "      await new Promise((resolve) => setTimeout(resolve, 2 ** attempt * 100));",
  "    }",
  "  }",
  "  throw last;",
  "}",
  "",
  "interface Deploy { id: string; status: 'green' | 'red'; startedAt: Date }",
  "",
  "export function latest(deploys: readonly Deploy[]): Deploy | undefined {",
  "  return [...deploys].sort((a, b) => b.startedAt.getTime() - a.startedAt.getTime())[0];",
  "}",
  "",
  "const byStatus = (list: readonly Deploy[], status: Deploy['status']) =>",
  "  list.filter((d) => d.status === status).map((d) => d.id);",
].join("\n");

/** Fenced without a language, so the guess runs. */
export const GUESSED = "```\n" + CODE + "\n```";
export const NAMED = "```ts\n" + CODE + "\n```";

export const BODIES: { name: string; body: string }[] = [
  { name: "plain sentence", body: PLAIN },
  { name: "formatted message (bold, code, bare link, list)", body: FORMATTED },
  { name: "1 KB code block, language guessed", body: GUESSED },
  { name: "1 KB code block, language named", body: NAMED },
];

export const EMOJI_QUERIES = ["ta", "tada", "heart", "thumbs", "x"];
