// The Apps entry of the sidebar: a gold count of releases waiting for the viewer, and the apps
// the viewer pinned, under it.
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import { NavItem } from "../shell/NavItem";
import type { PageEntryExtra } from "../shell/sidebarSlots";
import { AppIcon } from "./icons";
import { useApps } from "./provider";
import { openApp } from "./target";
import type { App } from "./types";

/** Apps with a publish request the viewer decides, and the pinned apps in the directory's order. */
export function entryState(apps: readonly App[]): { waiting: number; pinned: App[] } {
  return {
    waiting: apps.filter((a) => a.canManage && !!a.pendingRequestId).length,
    pinned: apps.filter((a) => a.pinned).sort((a, b) => a.name.localeCompare(b.name)),
  };
}

export function waitingTitle(waiting: number): string {
  if (waiting === 0) return "Apps";
  return waiting === 1
    ? "Apps: 1 app waits for you to publish it"
    : `Apps: ${waiting} apps wait for you to publish them`;
}

export function useAppsEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "apps"));
  const { apps, active } = useApps();
  if (!on) return {};
  const { waiting, pinned } = entryState(apps);
  return {
    title: waitingTitle(waiting),
    trailing:
      waiting > 0 ? (
        <span className="pm-apps-entry__count" aria-label={`${waiting} waiting`}>
          {waiting}
        </span>
      ) : undefined,
    after:
      pinned.length > 0
        ? (rail: boolean) => (
            <ul className="pm-apps-entry__pinned" aria-label="Pinned apps">
              {pinned.map((app) => (
                <li key={app.id}>
                  <NavItem
                    rail={rail}
                    glyph={<AppIcon value={app.icon} size={16} />}
                    label={app.name}
                    active={active?.id === app.id}
                    onClick={() => openApp({ appId: app.id })}
                  />
                </li>
              ))}
            </ul>
          )
        : undefined,
  };
}
