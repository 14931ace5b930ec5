// The app page's header: what the app is, where it lives, which release shows, and its actions.
import { Badge, Button, IconButton } from "../../ui";
import { AppIcon } from "../icons";
import type { App } from "../types";

export interface AppHeaderProps {
  app: App;
  where: string;
  chip: string;
  /** "by" and the creator: a first name, or "@" and the handle for agents. */
  by: string;
  place: "main" | "panel";
  onPin: () => void;
  onReload: () => void;
  onPopOut: () => void;
  onOpenMain: () => void;
  onClose?: () => void;
}

export function AppHeader({
  app,
  where,
  chip,
  by,
  place,
  onPin,
  onReload,
  onPopOut,
  onOpenMain,
  onClose,
}: AppHeaderProps) {
  const panel = place === "panel";
  return (
    <header className="pm-apppage__header" data-place={place}>
      <AppIcon value={app.icon} size={panel ? 28 : 40} />
      <div className="pm-apppage__titles">
        <h1 className="pm-apppage__name" title={app.name}>
          {app.name}
        </h1>
        <div className="pm-apppage__meta">
          <span className="pm-apppage__where">{where}</span>
          {app.visibility === "workspace" && <Badge tone="info">Workspace</Badge>}
          <Badge tone="neutral" className="pm-apppage__chip">
            {chip}
          </Badge>
          {by && <span className="pm-apppage__by">by {by}</span>}
        </div>
      </div>
      <div className="pm-apppage__actions">
        <IconButton
          icon={app.pinned ? "pin-off" : "pin"}
          label={app.pinned ? "Unpin from the sidebar" : "Pin to the sidebar"}
          aria-pressed={app.pinned}
          onClick={onPin}
        />
        <IconButton icon="refresh-cw" label="Reload the app" onClick={onReload} />
        {panel ? (
          <>
            <IconButton icon="maximize-2" label="Open in the main pane" onClick={onOpenMain} />
            {onClose && <IconButton icon="x" label="Close" onClick={onClose} />}
          </>
        ) : (
          <Button variant="secondary" size="sm" icon="panel-right" onClick={onPopOut}>
            Pop out beside the conversation
          </Button>
        )}
      </div>
    </header>
  );
}
