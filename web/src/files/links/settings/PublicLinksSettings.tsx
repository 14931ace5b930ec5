// "Public links" in workspace settings: the owner's switch and default, the workspace's links,
// requests to review, and recent file activity.
import { useCallback, useEffect, useId, useState } from "react";
import { errorText } from "../../../lib/api";
import { shortStamp } from "../../../lib/dates";
import { firstName, useWorkspace } from "../../../lib/live";
import { ConfirmButton, Select, Toggle, useToast } from "../../../ui";
import { ExampleFigure, ExampleRow, SectionHead, SettingsGroup } from "../../../settings";
import type { FileRecord } from "../../../messages";
import { useFilesClient } from "../../client";
import { LoadWaiting } from "../../LoadWaiting";
import { useLoaded } from "../../useLoaded";
import { useLinksClient, type LinksOverview, type PublicLink } from "../client";
import { presetLabel } from "../expiry";
import { LinkRow } from "../LinkRow";
import { ShareFileDialog } from "../ShareFileDialog";
import {
  ACTIVITY_LIMIT,
  PAST_LIMIT,
  activityVerb,
  actorLabel,
  dayChoices,
  revokedToast,
} from "./activity";
import "./settings.css";

const SUBTITLE =
  "Links that let people outside the workspace see one file, or one thread, as it was when it was shared. Every link has an expiry and can be revoked; agents can only ask for one.";

export interface PublicLinksSettingsProps {
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

export function PublicLinksSettings({ now = () => new Date() }: PublicLinksSettingsProps = {}) {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  if (!owner) {
    const on = ws.capabilities.publicLinks !== false;
    return (
      <div className="pm-links-settings">
        <SectionHead title="Public links" sub={SUBTITLE} />
        <SettingsGroup>
          <div className="pm-links-settings__state" data-on={on ? "1" : undefined}>
            <strong>{on ? "On in this workspace" : "Off in this workspace"}</strong>
            <p>
              {on
                ? "Share a file or a thread publicly from the file's Public links tab, or a thread's globe button."
                : "A workspace owner can turn them on."}
            </p>
          </div>
        </SettingsGroup>
      </div>
    );
  }
  return <OwnerSettings now={now} />;
}

function OwnerSettings({ now }: { now: () => Date }) {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useLinksClient();
  const files = useFilesClient();
  const [saving, setSaving] = useState(false);
  const [review, setReview] = useState<{ file: FileRecord; request: PublicLink } | null>(null);
  const daysLabel = useId();

  const fetchOverview = useCallback(() => client.overview(), [client]);
  const {
    value: overview,
    error,
    reload: load,
    setValue: setOverview,
  } = useLoaded<LinksOverview>(fetchOverview);
  const { onWorkspaceEvent } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        if (event.type === "links.changed") load();
      }),
    [onWorkspaceEvent, load],
  );

  if (!overview) {
    return (
      <div className="pm-links-settings">
        <SectionHead title="Public links" sub={SUBTITLE} />
        <LoadWaiting block="pm-links-settings" error={error} onRetry={load} waiting="Loading…" />
      </div>
    );
  }

  const { settings } = overview;
  const save = async (fields: { enabled: boolean; defaultDays: number }, done?: string) => {
    setSaving(true);
    try {
      setOverview(await client.saveSettings(fields));
      if (done) toast(done);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setSaving(false);
    }
  };
  const revokeAll = async () => {
    try {
      const answer = await client.revokeAll();
      setOverview(answer);
      toast(revokedToast(answer.revoked));
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };
  const openReview = async (request: PublicLink) => {
    if (!request.fileId) return;
    try {
      const file = await files.info(request.fileId);
      if (file) setReview({ file, request });
      else toast("That file isn't there any more.", { tone: "danger" });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };
  const replace = (changed: PublicLink) =>
    setOverview((o) =>
      o ? { ...o, links: o.links.map((l) => (l.id === changed.id ? changed : l)) } : o,
    );

  const working = overview.links.filter((l) => l.status === "active" || l.status === "pending");
  const past = overview.links
    .filter((l) => l.status !== "active" && l.status !== "pending")
    .slice(0, PAST_LIMIT);
  const events = overview.events
    .filter((e) => activityVerb(e.kind) !== null)
    .slice(0, ACTIVITY_LIMIT);
  const firstNameOf = (id: string) => {
    const m = ws.member(id);
    return m ? firstName(m.displayName) : null;
  };
  const row = (link: PublicLink) => (
    <LinkRow
      key={link.id}
      link={link}
      client={client}
      showName
      viewerId={ws.me?.id ?? ""}
      nameOf={ws.displayName}
      now={now}
      onChanged={replace}
      onReview={(l) => void openReview(l)}
    />
  );

  return (
    <div className="pm-links-settings">
      <SectionHead title="Public links" sub={SUBTITLE} />
      <SettingsGroup>
        <Toggle
          label="Allow public links"
          detail={
            !settings.canSign
              ? "Public links are signed with the server's PELLMORA_SECRET_KEY. Set it on the server to use them."
              : settings.enabled
                ? "On. Turning it off pauses every link at once; turning it back on brings back the ones that haven't expired or been revoked."
                : "Off. Nobody can make a public link, and links made before are paused."
          }
          checked={settings.enabled}
          disabled={!settings.canSign || saving}
          onChange={(enabled) =>
            void save(
              { enabled, defaultDays: settings.defaultDays },
              enabled ? "Public links are on" : "Public links are off: every link is paused",
            )
          }
        />
        <div className="pm-links-settings__days">
          <div className="pm-links-settings__days-text">
            <div className="pm-links-settings__label" id={daysLabel}>
              New links last
            </div>
            <p className="pm-links-settings__detail">
              What the confirm dialog starts with. People can pick from a day to a year.
            </p>
          </div>
          <Select
            aria-labelledby={daysLabel}
            disabled={saving}
            value={String(settings.defaultDays)}
            options={dayChoices(settings.defaultDays).map((d) => ({
              value: String(d),
              label: presetLabel(d),
            }))}
            onChange={(e) =>
              void save({ enabled: settings.enabled, defaultDays: Number(e.target.value) })
            }
          />
        </div>
      </SettingsGroup>

      <SettingsGroup
        title={`Working links (${working.length})`}
        action={
          working.length > 0 && (
            <ConfirmButton
              variant="danger"
              confirmLabel={`Revoke all ${working.length} for good`}
              onConfirm={() => void revokeAll()}
            >
              Revoke all
            </ConfirmButton>
          )
        }
      >
        {working.length > 0 ? (
          working.map(row)
        ) : (
          <ExampleFigure caption="No working links. Nothing here can be seen from outside">
            <ExampleRow
              icon="file-text"
              title="Q3 roadmap.pdf"
              detail="Shared by Arlo Fenwick · opened 41 times · ends in 6 days"
            />
            <ExampleRow
              icon="message-square"
              title="Thread in #launch"
              detail="Shared by Rina Solberg · opened 3 times · ends tomorrow"
            />
          </ExampleFigure>
        )}
      </SettingsGroup>

      {past.length > 0 && (
        <SettingsGroup title="Expired and revoked">{past.map(row)}</SettingsGroup>
      )}

      {events.length > 0 && (
        <SettingsGroup title="Recent file activity">
          <ul className="pm-links-settings__activity">
            {events.map((e) => (
              <li key={e.id}>
                {actorLabel(e.actorId, ws.me?.id, firstNameOf)} {activityVerb(e.kind)}{" "}
                <strong>{e.fileName ?? "a file"}</strong>
                <span className="pm-links-settings__when"> · {shortStamp(e.at, now())}</span>
                {e.reason && <span className="pm-links-settings__reason"> “{e.reason}”</span>}
              </li>
            ))}
          </ul>
        </SettingsGroup>
      )}

      {review && (
        <ShareFileDialog
          file={review.file}
          request={review.request}
          now={now}
          onClose={() => setReview(null)}
          onMade={() => load()}
        />
      )}
    </div>
  );
}
