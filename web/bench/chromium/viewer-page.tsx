// The page viewer.spec.ts drives, served by a Vite dev server: the file viewer's text view
// given a 2 MiB, 20,000-line log, timed from mounting until the frame with its lines is painted.
// Exposes window.__pmViewer once the modules are in.
import { createRoot } from "react-dom/client";
import { TextViewer } from "../../src/files/viewer/TextViewer";

const SIZE = 2 * 1024 * 1024;
const LINES = 20_000;

/** A server log of exactly 2 MiB in 20,000 lines, each ending in a line break. */
export function makeLog(): string {
  const width = Math.floor(SIZE / LINES);
  let extra = SIZE - width * LINES;
  const lines: string[] = [];
  for (let i = 0; i < LINES; i++) {
    const stamp = new Date(Date.UTC(2026, 2, 14, 9, 0, 0, i * 37)).toISOString();
    const level = i % 97 === 0 ? "WARN " : "INFO ";
    let line = `${stamp} ${level}[worker-${i % 8}] GET /api/rooms/r-${i % 211}/messages status=200 took=${(i * 7) % 90}ms id=`;
    const length = width + (extra > 0 ? 1 : 0);
    if (extra > 0) extra--;
    line = (line + "x".repeat(length)).slice(0, length - 1);
    lines.push(`${line}\n`);
  }
  return lines.join("");
}

function nextPaint(): Promise<void> {
  // The callback after the next frame's rendering has run, so layout and paint are done.
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
}

async function paintOnce(text: string): Promise<number> {
  const host = document.createElement("div");
  host.style.cssText = "display:flex;flex-direction:column;width:1200px;height:800px";
  document.body.append(host);
  window.fetch = async () => new Response(text);
  const root = createRoot(host);
  const start = performance.now();
  root.render(
    <TextViewer
      file={{ name: "build.log" }}
      url="bench://build.log"
      kind="text"
      onFail={() => {}}
    />,
  );
  while (!host.querySelector(".pm-lines__text")) await nextPaint();
  await nextPaint();
  const took = performance.now() - start;
  const shown = host.querySelectorAll(".pm-lines__text").length;
  root.unmount();
  host.remove();
  if (shown === 0) throw new Error("The lines never showed.");
  return took;
}

async function run(samples = 8) {
  const text = makeLog();
  const out: number[] = [];
  await paintOnce(text); // warm-up: modules, fonts, the JIT
  for (let i = 0; i < samples; i++) out.push(await paintOnce(text));
  return { bytes: text.length, lines: text.split("\n").length - 1, samples: out };
}

declare global {
  interface Window {
    __pmViewer?: { run: typeof run };
  }
}
window.__pmViewer = { run };
