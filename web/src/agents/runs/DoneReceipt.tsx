// The small "Done" line under an agent's reply, with the steps it took on demand.
import { useId, useState } from "react";
import type { Run } from "../../lib/live";
import { LOG_MARKS, logText, receiptFacts, runFields } from "./model";
import "./runs.css";

export function DoneReceipt({ run }: { run: Run }) {
  const [open, setOpen] = useState(false);
  const id = useId();
  const steps = runFields(run).activity.filter((e) => e.kind === "tool" || e.kind === "status");
  return (
    <div className="pm-receipt">
      <div className="pm-receipt__line">
        <span className="pm-receipt__dot" aria-hidden="true" />
        <span className="pm-receipt__facts">{["Done", ...receiptFacts(run)].join(" · ")}</span>
        {steps.length > 0 && (
          <button
            type="button"
            className="pm-receipt__toggle"
            aria-expanded={open}
            aria-controls={id}
            onClick={() => setOpen(!open)}
          >
            {open ? "Hide steps" : "View run"}
          </button>
        )}
      </div>
      {open && (
        <ol id={id} className="pm-run__log pm-receipt__steps" aria-label="Steps">
          {steps.map((entry, i) => (
            <li key={i} data-kind={entry.kind}>
              <span className="pm-run__log-mark" aria-hidden="true">
                {LOG_MARKS[entry.kind]}
              </span>
              <span className="pm-run__log-text">{logText(entry)}</span>
            </li>
          ))}
        </ol>
      )}
    </div>
  );
}
