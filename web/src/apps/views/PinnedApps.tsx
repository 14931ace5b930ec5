// The apps the viewer pinned, under the sidebar's Apps entry.
import { NavItem } from "../../shell/NavItem";
import { AppIcon } from "../icons";
import { openApp } from "../target";
import type { App } from "../types";

export interface PinnedAppsProps {
  /** Every app; the pinned ones show, by name. */
  apps: readonly App[];
  activeId: string | null;
  rail: boolean;
}

export function pinnedApps(apps: readonly App[]): App[] {
  return apps.filter((a) => a.pinned).sort((a, b) => a.name.localeCompare(b.name));
}

export function PinnedApps({ apps, activeId, rail }: PinnedAppsProps) {
  return (
    <ul className="pm-apps-entry__pinned" aria-label="Pinned apps">
      {pinnedApps(apps).map((app) => (
        <li key={app.id}>
          <NavItem
            rail={rail}
            glyph={<AppIcon value={app.icon} size={16} />}
            label={app.name}
            active={activeId === app.id}
            onClick={() => openApp({ appId: app.id })}
          />
        </li>
      ))}
    </ul>
  );
}
