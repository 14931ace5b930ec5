import { useEffect, useState, type ReactNode } from "react";
import { Icon, PaneHeader, Isolate } from "../ui";
import { featureLabel, missingFeatures, type FeatureHolder } from "../lib/api/features";
import { lookUpServerVersion } from "../lib/api/probe";
import { UpgradeSteps } from "./UpgradeSteps";

/** The workspace's server version, asking the server itself when the workspace doesn't say. */
export function useServerVersion(
  server: string,
  workspace: { serverVersion?: string },
): string | null {
  const stated = workspace.serverVersion?.trim() || null;
  const [probed, setProbed] = useState<{ server: string; version: string | null } | null>(null);
  useEffect(() => {
    if (stated) return;
    let live = true;
    void lookUpServerVersion(server).then((version) => {
      if (live) setProbed({ server, version });
    });
    return () => {
      live = false;
    };
  }, [server, stated]);
  return stated ?? (probed?.server === server ? probed.version : null);
}

const ASK_OWNER = "Ask a workspace owner to update the server.";

export interface MissingFeaturePageProps {
  feature: string;
  /** The view's own icon, as its sidebar entry shows it. */
  icon?: ReactNode;
  workspaceName: string;
  serverVersion: string | null;
  isOwner: boolean;
}

/** Stands in for a view whose feature this workspace's server doesn't have yet. */
export function MissingFeaturePage({
  feature,
  icon,
  workspaceName,
  serverVersion,
  isOwner,
}: MissingFeaturePageProps) {
  const label = featureLabel(feature);
  return (
    <div className="pm-missing">
      <PaneHeader glyph={icon} title={label} subtitle="Not on this server yet" />
      <div className="pm-missing__body">
        <Icon name="server" size={32} className="pm-missing__mark" />
        <h2 className="pm-missing__title">{label} needs a newer Pellmora server</h2>
        <p className="pm-missing__text">
          <Isolate>{workspaceName}</Isolate>'s server is older than this app
          {serverVersion ? ` (it runs Pellmora ${serverVersion})` : ""}, so it doesn't have {label}{" "}
          yet.
        </p>
        {isOwner ? <UpgradeSteps /> : <p className="pm-missing__text">{ASK_OWNER}</p>}
      </div>
    </div>
  );
}

export interface MissingFeatureEntryProps {
  feature: string;
  icon?: ReactNode;
  onOpen?: () => void;
}

/** A sidebar entry for a view the server lacks: muted, with an "Update" hint. */
export function MissingFeatureEntry({ feature, icon, onOpen }: MissingFeatureEntryProps) {
  if (!onOpen) return null;
  const label = featureLabel(feature);
  return (
    <button
      type="button"
      className="pm-missing-entry"
      data-muted="1"
      title={`${label} needs a newer Pellmora server`}
      onClick={onOpen}
    >
      {icon && <span className="pm-missing-entry__icon">{icon}</span>}
      <span className="pm-missing-entry__label">{label}</span>
      <span className="pm-missing-entry__hint">Update</span>
    </button>
  );
}

export interface ServerUpdateCardProps {
  workspace: FeatureHolder & { name: string };
  serverVersion: string | null;
  isOwner: boolean;
}

/** For owners in workspace settings: what updating the server would add. */
export function ServerUpdateCard({ workspace, serverVersion, isOwner }: ServerUpdateCardProps) {
  const missing = missingFeatures(workspace);
  if (!isOwner || missing.length === 0) return null;
  return (
    <section className="pm-update-card" aria-label="Server update available">
      <h3 className="pm-update-card__title">Server update available</h3>
      {serverVersion && <div className="pm-update-card__version">Runs {serverVersion}</div>}
      <p className="pm-update-card__lead">
        This app can do more than <Isolate>{workspace.name}</Isolate>'s server. Updating it adds:
      </p>
      <ul className="pm-update-card__list">
        {missing.map((f) => (
          <li key={f.name}>{f.label}</li>
        ))}
      </ul>
      <UpgradeSteps />
    </section>
  );
}
