// Every area's style sheet lands in the one page, some only once its chunk has loaded. Two
// sheets that style the same block name clash only after both loaded: the whiteboard's
// drawing page once painted the Huddles page white and wider than its pane.
import { readFileSync, readdirSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = join(__dirname, "..");
// The tray panel is a window of its own; its sheet never meets the client's.
const OWN_WINDOWS = ["tray"];

function sheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sheets(path);
    return entry.name.endsWith(".css") ? [path] : [];
  });
}

/** The classes a sheet gives a rule of their own: `.name {` or `.name,` opening a rule. */
function blocksOf(css: string): Set<string> {
  const found = new Set<string>();
  for (const match of css.matchAll(/^\.([A-Za-z][\w-]*)\s*[{,]/gm)) found.add(match[1]!);
  return found;
}

describe("the client's style sheets", () => {
  it("reads a sheet's own rules, not the classes it only qualifies", () => {
    expect([...blocksOf(".a {\n}\n.b,\n.c .d {\n}\n  .e {\n}\n.f:hover {\n}")]).toEqual(["a", "b"]);
  });

  it("never style one block name in two sheets", () => {
    const owners = new Map<string, string[]>();
    for (const path of sheets(SRC)) {
      const name = relative(SRC, path);
      if (OWN_WINDOWS.some((dir) => name.startsWith(`${dir}/`))) continue;
      for (const block of blocksOf(readFileSync(path, "utf8"))) {
        owners.set(block, [...(owners.get(block) ?? []), name]);
      }
    }
    const clashes = [...owners].filter(([, files]) => files.length > 1);
    expect(clashes.map(([block, files]) => `.${block}: ${files.join(", ")}`)).toEqual([]);
  });
});
