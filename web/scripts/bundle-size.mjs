// Prints the raw, gzip and brotli sizes of the built scripts and stylesheets, largest first.
// Run after `npm run build`: node scripts/bundle-size.mjs
import { readFileSync, readdirSync } from "node:fs";
import { resolve } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const assets = resolve(import.meta.dirname, "../dist/assets");
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const rows = readdirSync(assets)
  .filter((f) => f.endsWith(".js") || f.endsWith(".css"))
  .map((f) => {
    const bytes = readFileSync(resolve(assets, f));
    return {
      file: f,
      raw: bytes.length,
      gzip: gzipSync(bytes, { level: 9 }).length,
      brotli: brotliCompressSync(bytes, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
      }).length,
    };
  })
  .sort((a, b) => b.raw - a.raw);
for (const r of rows) {
  console.log(
    `${r.file.padEnd(36)} ${kb(r.raw).padStart(10)} ${kb(r.gzip).padStart(10)} ${kb(r.brotli).padStart(10)}`,
  );
}
