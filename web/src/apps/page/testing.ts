// Apps and releases for the page's tests, on the apps' own builders.
import { makeApp, makeVersion } from "../testing";
import type { App, Version } from "../types";

export function version(over: Partial<Version> & { id: string }): Version {
  return makeVersion({
    number: null,
    status: "draft",
    publishedAt: null,
    publishedBy: null,
    createdAt: "2026-03-02T10:00:00Z",
    createdBy: "m-agent",
    size: 4096,
    ...over,
  });
}

export function appOf(over: Partial<App> = {}): App {
  return makeApp({ id: "a1", roomId: "r1", createdBy: "m1", draftChanged: false, ...over });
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
