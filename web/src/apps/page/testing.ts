// Apps and releases for the page's tests.
import type { App, Version } from "../types";

export function version(over: Partial<Version> & { id: string }): Version {
  return {
    number: null,
    status: "draft",
    restoredFrom: null,
    publishedAt: null,
    publishedBy: null,
    createdAt: "2026-03-02T10:00:00Z",
    createdBy: "m-agent",
    note: null,
    files: 3,
    size: 4096,
    ...over,
  };
}

export function appOf(over: Partial<App> = {}): App {
  return {
    id: "a1",
    name: "Launch tracker",
    icon: "rocket",
    description: "",
    roomId: "r1",
    visibility: "room",
    canManage: true,
    createdBy: "m1",
    updatedAt: "2026-03-02T10:00:00Z",
    pinned: false,
    archivedAt: null,
    live: null,
    draftChanged: false,
    pendingRequestId: null,
    hasData: false,
    schema: null,
    draftSchema: null,
    networkAllow: [],
    grants: [],
    versions: [],
    activity: [],
    ...over,
  };
}

/** An app with v1 retired, v2 live, and an agent's candidate waiting. */
export function releasedApp(over: Partial<App> = {}): App {
  return appOf({
    live: { number: 2, versionId: "v2" },
    pendingRequestId: "pr1",
    versions: [
      version({ id: "v3", status: "candidate", note: "Adds a chart\nfield: due" }),
      version({
        id: "v2",
        number: 2,
        status: "live",
        publishedAt: "2026-03-01T09:00:00Z",
        publishedBy: "m1",
      }),
      version({ id: "vw", status: "withdrawn" }),
      version({ id: "v1", number: 1, status: "retired", publishedAt: "2026-02-01T09:00:00Z" }),
    ],
    ...over,
  });
}
