// The server's review of a definition: its summary, the problems that block saving, the next
// runs in its zone and what the agent is given.
import { zoneTime } from "../status";
import type { Preview } from "../types";

export interface ReviewStepProps {
  name: string;
  preview: Preview;
  timeZone: string;
  agentName: string;
}

export function ReviewStep({ name, preview, timeZone, agentName }: ReviewStepProps) {
  return (
    <div className="pm-auto-review">
      <div className="pm-auto-review__head">
        <strong>{name}</strong>
        <p>{preview.summary}</p>
      </div>
      {preview.problems.length > 0 && (
        <ul className="pm-auto-review__problems" role="alert">
          {preview.problems.map((p) => (
            <li key={p}>{p}</li>
          ))}
        </ul>
      )}
      {preview.nextRuns.length > 0 && (
        <section aria-label={`Its next runs (${timeZone})`}>
          <h3 className="pm-auto-h">Its next runs ({timeZone})</h3>
          <ul className="pm-auto-review__runs">
            {preview.nextRuns.map((at) => (
              <li key={at}>{zoneTime(at, timeZone)}</li>
            ))}
          </ul>
        </section>
      )}
      <section>
        <h3 className="pm-auto-h">What {agentName || "its agent"} is given each time</h3>
        <p className="pm-auto-hint">
          Then the room&apos;s latest messages, as they are when it runs.
        </p>
        <pre className="pm-auto-text">{preview.prompt}</pre>
      </section>
    </div>
  );
}
