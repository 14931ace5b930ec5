import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";
import { availableParallelism } from "node:os";

// What the pages share: React, the design system, its tokens and the lower libraries.
const SHARED_BY_PAGES = /node_modules\/(react|react-dom|scheduler)\/|\/src\/(ui|styles|lib)\//;

// The areas' own modules: each does its work when called, never on import, so a barrel's
// unused exports (and their style sheets) stay out of the chunk that imports the barrel.
const AREA_MODULE = /\/src\/(?!ui\/|styles\/|lib\/)[^?]*\.tsx?$/;

export default defineConfig({
  plugins: [react()],
  base: "/",
  server: { port: 9801, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Inline scripts would be refused by the content security policy.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      treeshake: { moduleSideEffects: (id: string) => !AREA_MODULE.test(id) },
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        tray: resolve(import.meta.dirname, "tray.html"),
        // The design-system catalogue, only for screenshots in tests; nothing links to it.
        catalogue: resolve(import.meta.dirname, "catalogue.html"),
      },
      output: {
        // The catalogue's own script and style sheet go in a folder of their own, which the
        // program leaves out (it used to leave out every asset named "catalogue-…", and a chunk
        // named after any module called catalogue went with them). Its sheet is known by its
        // name, so no other chunk with styles may be named "catalogue".
        entryFileNames: (chunk) =>
          chunk.name === "catalogue" ? "catalogue/[name]-[hash:8].js" : "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: (asset) =>
          asset.names.includes("catalogue.css")
            ? "catalogue/[name]-[hash:8][extname]"
            : "assets/[name]-[hash:8][extname]",
        // Code both pages use (React, the design system and its tokens) in one "styles"
        // chunk; chunks loaded on demand, such as the areas and the icon drawings, stay
        // apart, with what only they share in chunks of their own.
        codeSplitting: {
          groups: [{ name: "styles", minShareCount: 2, test: SHARED_BY_PAGES }],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Limits on the machine, not on the code: a busy machine renders slowly, and a test ends as
    // soon as it is done. Files whose tests never touch a page say `@vitest-environment node`.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    // One worker for each core this run may use (the default leaves one for the runner, which
    // barely works): on two cores that is two workers instead of one.
    maxWorkers: availableParallelism(),
    // Date phrases depend on the zone: pin one with daylight saving so tests cover it.
    env: { TZ: "America/New_York" },
  },
});
