// Templates the agent tests' catalogues share.
import type { AgentTemplate } from "../../lib/api/client";

export const RESEARCHER: AgentTemplate = {
  id: "researcher",
  label: "Researcher",
  description: "Reads and looks things up.",
  accessLevel: "read_only",
  commandGroups: ["git-read", "gh-read"],
  web: true,
};

export const REPO_HELPER: AgentTemplate = {
  id: "repo_helper",
  label: "Repo helper",
  description: "Reviews and tests.",
  accessLevel: "edit",
  commandGroups: ["git-read", "tests"],
  web: false,
};
