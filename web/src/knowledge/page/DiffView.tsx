// A line diff as it shows: "+" and "−" lines, context, and folded unchanged runs.
import { useMemo } from "react";
import { lineDiff, NO_CHANGES } from "../diff";

export function DiffView({ before, after }: { before: string; after: string }) {
  const diff = useMemo(() => lineDiff(before, after), [before, after]);
  if (!diff.changed) return <p className="pm-kb-muted">{NO_CHANGES}</p>;
  return (
    <pre className="pm-kb-diff" aria-label="Changes">
      {diff.lines.map((line, at) => (
        <div key={at} className="pm-kb-diff__line" data-kind={line.kind}>
          {line.kind === "fold" ? (
            line.text
          ) : (
            <>
              <span className="pm-kb-diff__mark" aria-hidden>
                {line.mark}
              </span>
              {line.text}
            </>
          )}
        </div>
      ))}
    </pre>
  );
}
