import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";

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
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        tray: resolve(import.meta.dirname, "tray.html"),
        // The design-system catalogue, only for screenshots in tests; nothing links to it.
        catalogue: resolve(import.meta.dirname, "catalogue.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
        // Code both pages use (React, the design system and its tokens) in one "styles"
        // chunk; chunks loaded on demand, such as the icon drawings, stay apart.
        codeSplitting: { groups: [{ name: "styles", minShareCount: 2 }] },
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Date phrases depend on the zone: pin one with daylight saving so tests cover it.
    env: { TZ: "America/New_York" },
  },
});
