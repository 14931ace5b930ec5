// A small catalogue for the abilities tests.
import type { CapabilityCatalogue } from "../../lib/api/client";
import { REPO_HELPER, RESEARCHER } from "../admin/testing";

export const CATALOGUE: CapabilityCatalogue = {
  templates: [
    RESEARCHER,
    REPO_HELPER,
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
