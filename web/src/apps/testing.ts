// Test helpers: apps and versions with sensible defaults.
import type { App, Version } from "./types";

export function makeApp(over: Partial<App> = {}): App {
  return {
    id: "app-1",
    name: "Launch tracker",
    icon: "rocket",
    description: "",
    roomId: "r-1",
    visibility: "room",
    canManage: true,
    createdBy: "u-1",
    updatedAt: "2026-12-01T10:00:00.000Z",
    pinned: false,
    archivedAt: null,
    live: null,
    draftChanged: true,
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

export function makeVersion(over: Partial<Version> = {}): Version {
  return {
    id: "v-1",
    number: 1,
    status: "live",
    restoredFrom: null,
    publishedAt: "2026-12-01T10:00:00.000Z",
    publishedBy: "u-1",
    createdAt: "2026-12-01T09:00:00.000Z",
    createdBy: "a-1",
    note: null,
    files: 3,
    size: 2048,
    ...over,
  };
}
