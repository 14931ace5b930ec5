// Projects as the server sends them, for the views' tests.
import type { ProjectDetail, ProjectSummary } from "./types";

export const summary = (over: Partial<ProjectSummary> = {}): ProjectSummary => ({
  id: "p-1",
  name: "Atlas",
  description: "The new site",
  visibility: "private",
  state: "active",
  myRole: "maintainer",
  key: "ATL",
  ...over,
});

export const detail = (over: Partial<ProjectDetail> = {}): ProjectDetail => ({
  ...summary(),
  members: [{ memberId: "m-me", role: "maintainer" }],
  agentIds: [],
  rooms: [],
  otherRooms: 0,
  repositories: [],
  statuses: [],
  ...over,
});
