// The Apps entry of the sidebar: a gold count of releases waiting for the viewer, and the apps
// the viewer pinned, under it (their view fetched once there are any).
import { createElement } from "react";
import { hasFeature } from "../lib/api/features";
import { useLive } from "../lib/live";
import type { PageEntryExtra } from "../shell/sidebarSlots";
import { useApps } from "./provider";
import { openApp } from "./target";
import { PinnedApps } from "./views/lazy";

const openDirectory = () => openApp({});

export function useAppsEntry(): PageEntryExtra {
  const on = useLive((s) => hasFeature(s.workspace, "apps"));
  const { apps, active } = useApps();
  if (!on) return {};
  const waiting = apps.filter((a) => a.canManage && !!a.pendingRequestId).length;
  const activeId = active?.id ?? null;
  return {
    title: waiting > 0 ? `Apps: ${waiting} waiting for you to publish` : undefined,
    // Asked for the directory, so the entry leads back to it from an open app as well.
    onClick: openDirectory,
    trailing: waiting > 0 ? <span className="pm-apps-entry__count">{waiting}</span> : undefined,
    after: apps.some((a) => a.pinned)
      ? (rail: boolean) => createElement(PinnedApps, { apps, activeId, rail })
      : undefined,
  };
}
