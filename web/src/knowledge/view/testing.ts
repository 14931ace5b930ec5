// Pages as the Knowledge view's tests build them.
import type { Page, PageSummary } from "../client";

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
