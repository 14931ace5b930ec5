// Serves the built client (web/dist) the way the desktop shell's scheme does: the same path
// fallbacks, and the production content security policy on every page.
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, relative, resolve, sep } from "node:path";

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".wav": "audio/wav",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webp": "image/webp",
  ".ico": "image/x-icon",
};

/** Every file under a folder, as paths relative to it with forward slashes. */
function listFiles(root: string, dir = root): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) return listFiles(root, full);
    return [relative(root, full).split(sep).join("/")];
  });
}

/** The policy the shell sends, with a hash source for every script of the build. */
export function contentSecurityPolicy(dist: string): string {
  const hashes = listFiles(dist)
    .filter((f) => f.endsWith(".js"))
    .sort()
    .map((f) => {
      const digest = createHash("sha256")
        .update(readFileSync(join(dist, f)))
        .digest("base64");
      return `'sha256-${digest}'`;
    });
  return [
    "default-src 'self'",
    ["script-src", "'self'", ...hashes].join(" "),
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob: https: http:",
    "media-src 'self' blob: https: http:",
    "frame-src https: http://localhost:* http://127.0.0.1:*",
    "connect-src 'self' ipc: http://ipc.localhost https: wss: http://localhost:* ws://localhost:* http://127.0.0.1:* ws://127.0.0.1:*",
  ].join("; ");
}

/** The file a request path serves: itself, then ".html", then "/index.html", then the main page. */
export function resolveAsset(files: Set<string>, rawPath: string): string | null {
  let path = rawPath.split("?")[0]!.split("#")[0]!;
  if (path.endsWith("/")) path = path.slice(0, -1);
  try {
    path = decodeURIComponent(path);
  } catch {
    return files.has("index.html") ? "index.html" : null;
  }
  path = path.replace(/^\/+/, "");
  if (!path) path = "index.html";
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, "index.html"]) {
    if (files.has(candidate)) return candidate;
  }
  return null;
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

export function serveDist(dist: string, host = "127.0.0.1"): Promise<StaticServer> {
  const root = resolve(dist);
  const files = new Set(listFiles(root));
  const csp = contentSecurityPolicy(root);
  const server: Server = createServer((req, res) => {
    // Only names from the listing are served, so no path can leave the folder.
    const file = resolveAsset(files, req.url ?? "/");
    if (!file) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("Not found");
      return;
    }
    const headers: Record<string, string> = {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "X-Content-Type-Options": "nosniff",
      "Cache-Control": "no-store",
    };
    if (file.endsWith(".html")) headers["Content-Security-Policy"] = csp;
    res.writeHead(200, headers);
    res.end(readFileSync(join(root, file)));
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(0, host, () => {
      const { port } = server.address() as AddressInfo;
      done({
        url: `http://${host}:${port}`,
        close: () =>
          new Promise<void>((closed) => {
            server.closeAllConnections();
            server.close(() => closed());
          }),
      });
    });
  });
}
