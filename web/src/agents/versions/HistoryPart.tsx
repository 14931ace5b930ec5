// Every published version, newest first, with what it runs with and "Go back to this".
import { useState } from "react";
import { stampWithTime } from "../../lib/dates";
import { Badge, Button, IconButton } from "../../ui";
import type { ConfigVersion, VersionsAnswer } from "../clients/configs";
import { historyLine, mcpNeeds, offersGoBack, runsWith } from "./history";

interface HistoryPartProps {
  versions: VersionsAnswer | null;
  owner: boolean;
  busy: string | null;
  /** The publisher's name, or null when unknown. */
  publisher(id: string | null): string | null;
  onGoBack(v: ConfigVersion): void;
}

export function HistoryPart({ versions, owner, busy, publisher, onGoBack }: HistoryPartProps) {
  const [open, setOpen] = useState<string | null>(null);
  const list = versions?.versions ?? [];
  return (
    <section className="pm-versions__part" aria-labelledby="pm-versions-history">
      <h4 className="pm-versions__title" id="pm-versions-history">
        History
      </h4>
      {!versions ? (
        <p className="pm-admin-waiting">Loading…</p>
      ) : list.length === 0 ? (
        <p className="pm-admin-waiting">No versions yet.</p>
      ) : (
        <ul className="pm-admin-list" aria-label="Versions">
          {list.map((v, i) => {
            const shown = open === v.id;
            const needs = mcpNeeds(v.config);
            return (
              <li key={v.id} className="pm-versions__version">
                <div className="pm-versions__row">
                  <IconButton
                    icon={shown ? "chevron-down" : "chevron-right"}
                    label={`Details of version ${v.version}`}
                    size="sm"
                    aria-expanded={shown}
                    onClick={() => setOpen(shown ? null : v.id)}
                  />
                  <div className="pm-versions__text">
                    <span className="pm-versions__name">
                      Version {v.version}
                      {i === 0 && <Badge tone="neutral">latest</Badge>}
                    </span>
                    <span className="pm-versions__line">
                      {historyLine(v, publisher(v.publishedBy), stampWithTime(v.publishedAt))}
                    </span>
                  </div>
                  {owner && offersGoBack(i, versions.unpublished) && (
                    <Button
                      variant="secondary"
                      size="sm"
                      disabled={busy !== null}
                      onClick={() => onGoBack(v)}
                    >
                      Go back to this
                    </Button>
                  )}
                </div>
                {shown && (
                  <div className="pm-versions__details">
                    <p>
                      <strong>Runs with</strong> {runsWith(v.config)}
                    </p>
                    {needs && (
                      <p>
                        <strong>Needs MCP servers</strong> {needs}
                      </p>
                    )}
                    <pre className="pm-versions__answer">
                      {v.config.instructions || "No instructions."}
                    </pre>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
