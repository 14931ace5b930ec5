// A small catalogue for the abilities tests.
import type { CapabilityCatalogue } from "../../lib/api/client";

export const CATALOGUE: CapabilityCatalogue = {
  templates: [
    {
      id: "researcher",
      label: "Researcher",
      description: "Reads and looks things up.",
      accessLevel: "read_only",
      commandGroups: ["git-read", "gh-read"],
      web: true,
    },
    {
      id: "repo_helper",
      label: "Repo helper",
      description: "Reviews and tests.",
      accessLevel: "edit",
      commandGroups: ["git-read", "tests"],
      web: false,
    },
    {
      id: "editor",
      label: "Editor",
      description: "Edits with git and GitHub at hand.",
      accessLevel: "edit",
      commandGroups: ["gh-read", "git-read"],
      web: true,
    },
    {
      id: "builder",
      label: "Builder",
      description: "Anything on its computer.",
      accessLevel: "full",
      commandGroups: [],
      web: true,
    },
    {
      id: "custom",
      label: "Custom",
      description: "Your own choice.",
      accessLevel: "read_only",
      commandGroups: [],
      web: false,
    },
  ],
  groups: [
    {
      id: "git-read",
      label: "Read git history",
      description: "git log, diff",
      writes: false,
      network: false,
    },
    {
      id: "gh-read",
      label: "Look at GitHub",
      description: "gh pr view",
      writes: false,
      network: true,
    },
    { id: "tests", label: "Run tests", description: "npm test", writes: true, network: false },
  ],
};
