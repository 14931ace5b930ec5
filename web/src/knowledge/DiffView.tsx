// A line diff drawn as rows: "+" added, "−" removed, unchanged context, and folded stretches.
// Shared by proposals and page history.
import { useMemo } from "react";
import { NO_CHANGES, lineDiff } from "./diff";
import "./diffView.css";

export interface DiffViewProps {
  before: string;
  after: string;
  /** Accessible name of the list. */
  label?: string;
}

export function DiffView({ before, after, label = "What changes" }: DiffViewProps) {
  const diff = useMemo(() => lineDiff(before, after), [before, after]);
  if (!diff.changed) return <p className="kb-diff__none">{NO_CHANGES}</p>;
  return (
    <ol className="kb-diff" aria-label={label}>
      {diff.lines.map((line, at) =>
        line.kind === "fold" ? (
          <li key={at} className="kb-diff__line" data-kind="fold">
            {line.text}
          </li>
        ) : (
          <li key={at} className="kb-diff__line" data-kind={line.kind}>
            <span className="kb-diff__mark" aria-hidden={line.kind === "same" || undefined}>
              {line.mark}
            </span>
            <span className="kb-diff__text">{line.text}</span>
          </li>
        ),
      )}
    </ol>
  );
}
