/** This app's version; servers and apps ship together. */
export const APP_VERSION = "0.6.9";

export type VersionSize = "major" | "minor" | "patch";

export type VersionRelation =
  | { kind: "unknown"; app: string; server: string }
  | { kind: "same"; app: string; server: string }
  | {
      kind: "app-older" | "app-newer";
      size: VersionSize;
      /** A patch-size difference. */
      small: boolean;
      app: string;
      server: string;
    };

interface Parsed {
  numbers: [number, number, number];
  pre: string | null;
}

const VERSION = /^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/;
const collator = new Intl.Collator("en", { numeric: true });

function parse(text: string): Parsed | null {
  const match = VERSION.exec(text.trim());
  if (!match) return null;
  return {
    numbers: [Number(match[1]), Number(match[2]), Number(match[3])],
    pre: match[4] ?? null,
  };
}

/** Negative when a is older than b. A pre-release is older than its plain release. */
function comparePre(a: string | null, b: string | null): number {
  if (a === b) return 0;
  if (a === null) return 1;
  if (b === null) return -1;
  return collator.compare(a, b);
}

/** How this app's version relates to a server's. */
export function versionRelation(app: string, server: string): VersionRelation {
  const a = parse(app);
  const s = parse(server);
  if (!a || !s) return { kind: "unknown", app, server };
  const sizes: VersionSize[] = ["major", "minor", "patch"];
  for (let i = 0; i < 3; i += 1) {
    const diff = a.numbers[i]! - s.numbers[i]!;
    if (diff !== 0) {
      const size = sizes[i]!;
      return {
        kind: diff < 0 ? "app-older" : "app-newer",
        size,
        small: size === "patch",
        app,
        server,
      };
    }
  }
  const pre = comparePre(a.pre, s.pre);
  if (pre === 0) return { kind: "same", app, server };
  return { kind: pre < 0 ? "app-older" : "app-newer", size: "patch", small: true, app, server };
}
