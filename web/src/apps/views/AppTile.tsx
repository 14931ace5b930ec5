// One app in a grid: what it is, where it lives, which release is live, and who made it.
import { Badge, Icon } from "../../ui";
import { tileDescription } from "../directory/logic";
import { AppIcon } from "../icons";
import { versionChip } from "../texts";
import type { App } from "../types";

export interface AppTileProps {
  app: App;
  /** Where it lives; left out in a conversation's own list. */
  where?: string;
  /** "by" and the creator. */
  by: string;
  onOpen: (app: App) => void;
}

export function AppTile({ app, where, by, onOpen }: AppTileProps) {
  const waiting = app.canManage && !!app.pendingRequestId;
  return (
    <li className="pm-apptile" data-archived={app.archivedAt ? "1" : undefined}>
      <button type="button" className="pm-apptile__button" onClick={() => onOpen(app)}>
        <AppIcon value={app.icon} size={36} />
        <span className="pm-apptile__body">
          <span className="pm-apptile__name">
            <span className="pm-apptile__title">{app.name}</span>
            {app.pinned && (
              <span className="pm-apptile__pin" title="Pinned to your sidebar">
                <Icon name="pin" size={12} />
                <span className="pm-visually-hidden">Pinned</span>
              </span>
            )}
          </span>
          <span className="pm-apptile__desc">{tileDescription(app)}</span>
          <span className="pm-apptile__meta">
            {where && <span className="pm-apptile__where">{where}</span>}
            <Badge tone="neutral" className="pm-apptile__chip">
              {versionChip(app)}
            </Badge>
            {waiting && <Badge tone="warning">Waiting for you</Badge>}
            {by && <span className="pm-apptile__by">by {by}</span>}
          </span>
        </span>
      </button>
    </li>
  );
}
