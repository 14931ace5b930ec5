// Bundles the relay-backed fake media library (src/huddles/media/testing/relayRoom.ts, with
// the livekit-client enums and errors it uses) into one script for `addInitScript`: plain JS
// that sets `window.__pmFakeLivekit`. Built once per worker, in memory.
import { resolve } from "node:path";
import { build, type Rolldown } from "vite";

const ENTRY = resolve(import.meta.dirname, "../../src/huddles/media/testing/relayEntry.ts");

let bundled: Promise<string> | null = null;

export function fakeLivekitScript(): Promise<string> {
  bundled ??= bundle();
  return bundled;
}

async function bundle(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: resolve(import.meta.dirname, "../.."),
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: false,
      emptyOutDir: false,
      lib: { entry: ENTRY, formats: ["iife"], name: "pmFakeLivekit" },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const chunk = outputs.flatMap((o) => o.output).find((o) => o.type === "chunk");
  if (!chunk || chunk.type !== "chunk") throw new Error("The fake media library didn't bundle.");
  return chunk.code;
}
