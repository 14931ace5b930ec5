// The Versions tab: every release with its state and what can be done with it, and the history.
import { useWorkspace } from "../../lib/live";
import { stampWithTime } from "../../lib/dates";
import { Badge, Button, ConfirmButton, EmptyState } from "../../ui";
import type { AppsClient } from "../client";
import type { App, Version } from "../types";
import { statusLabel } from "../texts";
import type { Act } from "./act";
import { firstLine, noteDetails } from "./view";
import {
  ROLLBACK_NOTE,
  filesText,
  listedVersions,
  rolledBackText,
  versionActions,
  versionLabel,
  whoWhen,
} from "./versions";

export interface VersionsTabProps {
  app: App;
  api: AppsClient;
  act: Act;
  /** Shows a release on the app tab; `draft` for the draft itself. */
  onPreview: (versionId: string, draft: boolean) => void;
}

const STATUS_TONES: Record<Version["status"], "ok" | "warning" | "neutral" | "danger" | "info"> = {
  live: "ok",
  candidate: "warning",
  retired: "neutral",
  declined: "danger",
  withdrawn: "neutral",
  draft: "info",
};

export function VersionsTab({ app, api, act, onPreview }: VersionsTabProps) {
  const ws = useWorkspace();
  const name = (id: string) => ws.displayName(id) || "Someone";
  const versions = listedVersions(app);
  const requestId = app.pendingRequestId;
  return (
    <section className="pm-appversions" aria-label="Versions">
      <div className="pm-appversions__head">
        <h2>Versions</h2>
        {app.canManage && app.draftChanged && (
          <Button size="sm" onClick={() => void act(() => api.publish(app.id), "Published")}>
            Publish the draft
          </Button>
        )}
      </div>
      {versions.length === 0 ? (
        <EmptyState text="Nothing published yet. The first release appears here when someone publishes the draft." />
      ) : (
        <ul className="pm-appversions__list">
          {versions.map((v) => {
            const actions = versionActions(app, v);
            const rolled = rolledBackText(v);
            return (
              <li key={v.id} className="pm-appversions__row" data-status={v.status}>
                <div className="pm-appversions__line">
                  <strong className="pm-appversions__number">{versionLabel(v)}</strong>
                  <Badge tone={STATUS_TONES[v.status] ?? "neutral"}>{statusLabel(v.status)}</Badge>
                  {rolled && <span className="pm-appversions__rolled">{rolled}</span>}
                  <span className="pm-appversions__who">
                    {whoWhen(v, name, (at) => stampWithTime(at))}
                  </span>
                </div>
                {firstLine(v.note) && <p className="pm-appversions__note">{firstLine(v.note)}</p>}
                {noteDetails(v.note).length > 0 && (
                  <ul className="pm-appversions__details">
                    {noteDetails(v.note).map((line, i) => (
                      <li key={i}>{line}</li>
                    ))}
                  </ul>
                )}
                <div className="pm-appversions__line">
                  <span className="pm-appversions__files">{filesText(v)}</span>
                  <span className="pm-appversions__actions">
                    {actions.includes("preview") && (
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => onPreview(v.id, v.status === "draft")}
                      >
                        Preview
                      </Button>
                    )}
                    {actions.includes("publish") && requestId && (
                      <Button
                        size="sm"
                        onClick={() =>
                          void act(() => api.decide(requestId, "publish"), "Published")
                        }
                      >
                        Publish
                      </Button>
                    )}
                    {actions.includes("decline") && requestId && (
                      <Button
                        size="sm"
                        variant="secondary"
                        onClick={() => void act(() => api.decide(requestId, "decline"), "Declined")}
                      >
                        Decline
                      </Button>
                    )}
                    {actions.includes("rollback") && (
                      <ConfirmButton
                        confirmLabel={`Bring back ${versionLabel(v)}`}
                        onConfirm={() =>
                          void act(
                            () => api.rollback(app.id, v.id),
                            `${versionLabel(v)} is live again`,
                          )
                        }
                      >
                        Roll back
                      </ConfirmButton>
                    )}
                  </span>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {app.live && <p className="pm-appversions__hint">{ROLLBACK_NOTE.trim()}</p>}
      <h2>History</h2>
      {app.activity.length > 0 && (
        <ul className="pm-appversions__history">
          {app.activity.map((entry) => (
            <li key={entry.id}>
              <strong>{name(entry.actorId)}</strong> {entry.text}{" "}
              <time dateTime={entry.at}>{stampWithTime(entry.at)}</time>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
