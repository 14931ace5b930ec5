// The Knowledge view's tests: pages as they build them, and a workspace to show them in.
import type { ReactNode } from "react";
import type { FakeRoutes } from "../../lib/api/testing";
import type { Member } from "../../lib/api/types";
import { member } from "../../lib/live/testing";
import { renderInWorkspace, type MountedWorkspace } from "../../messages/row/testing";
import type { Page, PageSummary } from "../client";
import { takeKnowledgeTarget } from "../opener";

export const summary = (
  fields: Partial<PageSummary> & { id: string; title: string },
): PageSummary => ({
  kind: "topic",
  slug: fields.title.toLowerCase().replace(/\s+/g, "-"),
  excerpt: "",
  tags: [],
  updatedAt: "2026-12-01T10:00:00Z",
  ...fields,
});

export const fullPage = (fields: Partial<Page> & { id: string; title: string }): Page => ({
  kind: "topic",
  slug: fields.title.toLowerCase().replace(/\s+/g, "-"),
  body: "",
  tags: [],
  version: 1,
  roomId: null,
  projectId: null,
  editPolicy: "members",
  ownerId: "m-me",
  fromMessage: false,
  updatedBy: "m-other",
  updatedAt: "2026-12-01T10:00:00Z",
  canEdit: true,
  canManage: true,
  ...fields,
});

/** A page's answer with no facts or proposals. */
export const answer = (page: Page) => ({ json: { page, entries: [], proposals: [] } });

let mounted: MountedWorkspace | null = null;

/** Renders with Knowledge on; the viewer is Nelka Dev (m-me), beside Mira Okafor (m-other). */
export function mountKnowledge(
  ui: ReactNode,
  routes: FakeRoutes,
  members: Member[] = [
    member({ id: "m-me", displayName: "Nelka Dev" }),
    member({ id: "m-other", displayName: "Mira Okafor" }),
  ],
): MountedWorkspace {
  mounted = renderInWorkspace(ui, { features: ["knowledge"], members, routes });
  return mounted;
}

/** For `afterEach`: takes the view down, and any target it left. */
export function unmountKnowledge(): void {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  takeKnowledgeTarget();
}

export const requests = (m: MountedWorkspace, method: string, path: string) =>
  m.fetch.requests.filter((r) => r.method === method && new URL(r.url).pathname === path);
