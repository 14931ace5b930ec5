// Fixtures for the wizard's tests: a small catalogue and the viewer's computers.
import type { AgentTemplate, CapabilityCatalogue } from "../../lib/api/client";
import type { Gateway } from "../../lib/api/types";
import { REPO_HELPER, RESEARCHER } from "../admin/testing";

export const TEMPLATES: AgentTemplate[] = [
  RESEARCHER,
  REPO_HELPER,
  {
    id: "builder",
    label: "Builder",
    description: "Writes code.",
    accessLevel: "edit",
    commandGroups: ["git-read", "git-write", "tests"],
    web: true,
  },
  {
    id: "custom",
    label: "Custom",
    description: "Your own mix.",
    accessLevel: "read_only",
    commandGroups: [],
    web: false,
  },
];

export const CATALOGUE: CapabilityCatalogue = {
  templates: TEMPLATES,
  groups: [
    { id: "git-read", label: "Read git history", description: "", writes: false, network: false },
    { id: "gh-read", label: "Read GitHub", description: "", writes: false, network: true },
    { id: "tests", label: "Run tests", description: "", writes: true, network: false },
    { id: "git-write", label: "Commit", description: "", writes: true, network: false },
  ],
};

const both = [
  { runtime: "claude-code", version: "2.1.3", signedIn: true, models: [] },
  { runtime: "codex", version: "0.55.0", signedIn: true, models: ["gpt-5-codex", "gpt-5"] },
  {
    runtime: "acp",
    version: "1",
    acpAgents: [{ preset: "gemini", name: "Gemini CLI", command: "gemini", args: ["--acp"] }],
  },
];

export const computer = (fields: Partial<Gateway> & { id: string; name: string }): Gateway => ({
  ownerMemberId: "me",
  online: true,
  info: { runtimes: both, hostname: fields.id, platform: "linux", workRoot: null },
  ...fields,
});

export const DESKTOP = computer({ id: "g-desk", name: "Nelka's desktop" });
export const LAPTOP = computer({ id: "g-lap", name: "Work laptop", online: false });
/** Reports Codex only; its Claude Code has no version. */
export const CODEX_BOX = computer({
  id: "g-codex",
  name: "Build box",
  info: {
    runtimes: [
      { runtime: "claude-code", signedIn: false },
      { runtime: "codex", version: "0.55.0", signedIn: true, models: ["gpt-5"] },
    ],
  },
});
