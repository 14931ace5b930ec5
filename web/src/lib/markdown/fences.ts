// Fenced code blocks found line by line, the way the renderer sees them.

// A backtick fence's info string has no backtick, else the line is inline code.
const FENCE_OPEN = /^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;

/**
 * The text as runs of lines, each a fenced block (its fences included) or the text between
 * blocks. An unclosed fence runs to the end. Joining the runs with "\n" gives the text back.
 */
export function fencedRuns(text: string): { code: boolean; text: string }[] {
  const runs: { code: boolean; lines: string[] }[] = [];
  let fence: string | null = null;
  for (const line of text.split("\n")) {
    if (fence !== null) {
      runs.at(-1)!.lines.push(line);
      const close = FENCE_CLOSE.exec(line)?.[1];
      if (close && close[0] === fence[0] && close.length >= fence.length) fence = null;
      continue;
    }
    fence = FENCE_OPEN.exec(line)?.[1] ?? null;
    const last = runs.at(-1);
    if (fence === null && last && !last.code) last.lines.push(line);
    else runs.push({ code: fence !== null, lines: [line] });
  }
  return runs.map((r) => ({ code: r.code, text: r.lines.join("\n") }));
}
