// The lines every project view shows about where it stands.
import type { ProjectAnswer } from "./types";

export const visibilityText = (p: ProjectAnswer) =>
  p.visibility === "listed" ? "Listed in the workspace" : "Members only";
export const stateText = (p: ProjectAnswer) => (p.state === "archived" ? "Archived" : "Active");
export const roleText = (p: ProjectAnswer) =>
  p.myRole === "maintainer" ? "a maintainer" : p.myRole === "member" ? "a member" : null;

export const NOT_A_MEMBER =
  "You're not in this project. Its maintainers can add you; only members see what's inside.";
