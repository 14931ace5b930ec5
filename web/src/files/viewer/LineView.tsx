import { memo, useMemo } from "react";
import { MAX_LINES, cutLinesNote, splitLines } from "./text";

// Lines go in blocks that the browser skips while they are off screen, so a 20,000-line log
// costs one screen of layout and paint when it opens.
const BLOCK = 200;
const LINE_HEIGHT = 20;

/** Raw text with line numbers, at most 20,000 lines. File text only ever lands in text nodes. */
export const LineView = memo(function LineView({ text }: { text: string }) {
  const { blocks, cut, width } = useMemo(() => {
    const { lines, cut } = splitLines(text, MAX_LINES);
    const blocks: { first: number; lines: string[] }[] = [];
    for (let i = 0; i < lines.length; i += BLOCK) {
      blocks.push({ first: i + 1, lines: lines.slice(i, i + BLOCK) });
    }
    return { blocks, cut, width: String(lines.length).length };
  }, [text]);

  return (
    <div className="pm-lines" style={{ ["--pm-gutter" as string]: `${width}ch` }}>
      {blocks.map((block) => (
        <div
          key={block.first}
          className="pm-lines__block"
          style={{ containIntrinsicHeight: `auto ${block.lines.length * LINE_HEIGHT}px` }}
        >
          <pre className="pm-lines__numbers" aria-hidden="true">
            {block.lines.map((_, i) => block.first + i).join("\n")}
          </pre>
          <pre className="pm-lines__text">{block.lines.join("\n")}</pre>
        </div>
      ))}
      {cut && <p className="pm-viewer__note">{cutLinesNote()}</p>}
    </div>
  );
});
