// The bench pages served by a Vite dev server on a free port while `work` runs.
import { createServer as netServer } from "node:net";
import { resolve } from "node:path";
import { createServer } from "vite";

const WEB = resolve(import.meta.dirname, "../..");

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = netServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

/** Runs `work` with the address of `page` (below bench/chromium) on a fresh dev server. */
export async function withDevServer(page: string, work: (url: string) => Promise<void>) {
  const port = await freePort();
  const vite = await createServer({
    root: WEB,
    configFile: resolve(WEB, "vite.config.ts"),
    logLevel: "warn",
    server: { host: "127.0.0.1", port, strictPort: true, hmr: false },
  });
  await vite.listen();
  try {
    await work(`http://127.0.0.1:${port}/bench/chromium/${page}`);
  } finally {
    await vite.close();
  }
}
