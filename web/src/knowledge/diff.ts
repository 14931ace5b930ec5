// Line diffs of a page's text, for proposals and history: what changed, with a little context
// around each change and long unchanged stretches folded.

/** Past this many table cells (old lines × new lines, after the common ends) the diff gives up
 * matching and shows the old lines removed, then the new ones added. */
export const MAX_DIFF_CELLS = 4_000_000;
/** Unchanged lines kept next to each change. */
export const CONTEXT_LINES = 2;
export const NO_CHANGES = "No changes to the text.";

export type DiffLine =
  | { kind: "same" | "added" | "removed"; mark: " " | "+" | "\u2212"; text: string }
  | { kind: "fold"; count: number; text: string };

export interface LineDiff {
  lines: DiffLine[];
  /** Whether any line was added or removed. */
  changed: boolean;
}

type Step = 0 | 1 | 2; // same, removed, added
const SAME: Step = 0;
const REMOVED: Step = 1;
const ADDED: Step = 2;

const linesOf = (text: string): string[] =>
  text === "" ? [] : text.replace(/\r\n?/g, "\n").split("\n");

/** Each line as a number, equal lines equal, so the table compares numbers, not strings. */
function numbered(a: readonly string[], b: readonly string[]): [Int32Array, Int32Array] {
  const ids = new Map<string, number>();
  const number = (lines: readonly string[]) => {
    const out = new Int32Array(lines.length);
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i]!;
      let id = ids.get(line);
      if (id === undefined) {
        id = ids.size;
        ids.set(line, id);
      }
      out[i] = id;
    }
    return out;
  };
  return [number(a), number(b)];
}

/** The middle's steps by the longest common subsequence, a removal first on a tie. */
function matched(a: Int32Array, b: Int32Array, steps: Step[]): void {
  const m = a.length;
  const n = b.length;
  const width = n + 1;
  // lcs[i * width + j]: the longest common run of a[i..] and b[j..]. It never exceeds the
  // shorter side, which the cell cap keeps within 16 bits (2,000 × 2,000 at most).
  const lcs = new Uint16Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--) {
    const row = i * width;
    const below = row + width;
    const ai = a[i];
    for (let j = n - 1; j >= 0; j--) {
      if (ai === b[j]) lcs[row + j] = lcs[below + j + 1]! + 1;
      else {
        const down = lcs[below + j]!;
        const right = lcs[row + j + 1]!;
        lcs[row + j] = down >= right ? down : right;
      }
    }
  }
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (a[i] === b[j]) {
      steps.push(SAME);
      i++;
      j++;
    } else if (lcs[(i + 1) * width + j]! >= lcs[i * width + j + 1]!) {
      steps.push(REMOVED);
      i++;
    } else {
      steps.push(ADDED);
      j++;
    }
  }
  for (; i < m; i++) steps.push(REMOVED);
  for (; j < n; j++) steps.push(ADDED);
}

const foldText = (count: number) => `\u22ef ${count} unchanged line${count === 1 ? "" : "s"}`;

/** The diff of two texts line by line, unchanged stretches folded beyond their context. */
export function lineDiff(before: string, after: string): LineDiff {
  const a = linesOf(before);
  const b = linesOf(after);
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA--;
    endB--;
  }
  const m = endA - start;
  const n = endB - start;
  if (m === 0 && n === 0) return { lines: [], changed: false };

  const steps: Step[] = [];
  for (let k = 0; k < start; k++) steps.push(SAME);
  if (m * n > MAX_DIFF_CELLS) {
    for (let k = 0; k < m; k++) steps.push(REMOVED);
    for (let k = 0; k < n; k++) steps.push(ADDED);
  } else if (m === 0 || n === 0) {
    for (let k = 0; k < m; k++) steps.push(REMOVED);
    for (let k = 0; k < n; k++) steps.push(ADDED);
  } else {
    const [ma, mb] = numbered(a.slice(start, endA), b.slice(start, endB));
    matched(ma, mb, steps);
  }
  for (let k = endA; k < a.length; k++) steps.push(SAME);

  const lines: DiffLine[] = [];
  let i = 0;
  let j = 0;
  let k = 0;
  while (k < steps.length) {
    if (steps[k] === REMOVED) {
      lines.push({ kind: "removed", mark: "\u2212", text: a[i++]! });
      k++;
    } else if (steps[k] === ADDED) {
      lines.push({ kind: "added", mark: "+", text: b[j++]! });
      k++;
    } else {
      // A run of unchanged lines: context next to the changes on either side, the rest folded.
      let end = k;
      while (end < steps.length && steps[end] === SAME) end++;
      const run = end - k;
      const keepBefore = k === 0 ? 0 : CONTEXT_LINES;
      const keepAfter = end === steps.length ? 0 : CONTEXT_LINES;
      const same = (offset: number): DiffLine => ({
        kind: "same",
        mark: " ",
        text: a[i + offset]!,
      });
      if (run > keepBefore + keepAfter + 1) {
        for (let o = 0; o < keepBefore; o++) lines.push(same(o));
        const folded = run - keepBefore - keepAfter;
        lines.push({ kind: "fold", count: folded, text: foldText(folded) });
        for (let o = run - keepAfter; o < run; o++) lines.push(same(o));
      } else {
        for (let o = 0; o < run; o++) lines.push(same(o));
      }
      i += run;
      j += run;
      k = end;
    }
  }
  return { lines, changed: true };
}
