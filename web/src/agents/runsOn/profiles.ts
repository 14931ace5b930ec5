// How a teammate's request to someone's agent runs: the profiles, which ones the agent's
// computer says it can run with its runtime, and the warnings when it can't.
import type { ExecutionProfile, RuntimeEntry } from "../admin/types";

export interface ProfileChoice {
  id: ExecutionProfile;
  label: string;
  detail: string;
  /** "not on this computer" when its runtime there doesn't list the profile. */
  tag?: string;
  warning?: string;
}

/** The name a gateway's contract gives each profile it can run; the owner's own setup needs none. */
const CONTRACT_NAME: Partial<Record<ExecutionProfile, string>> = {
  restricted: "shared",
  isolated: "isolated",
};

export function computerRuns(profile: ExecutionProfile, entry: RuntimeEntry | null | undefined) {
  const name = CONTRACT_NAME[profile];
  if (!name) return true;
  const profiles = entry?.contract?.profiles;
  return Array.isArray(profiles) && profiles.includes(name);
}

/** The choices; with no computer there is nothing to say about what it can run. */
export function profileChoices(
  entry: RuntimeEntry | null | undefined,
  hasComputer: boolean,
): ProfileChoice[] {
  const tag = (p: ExecutionProfile) =>
    hasComputer && !computerRuns(p, entry) ? "not on this computer" : undefined;
  return [
    {
      id: "restricted",
      label: "Without your personal setup",
      detail:
        "No CLAUDE.md, skills, plugins or MCP servers of yours, and none of your other credentials: only its own sign-in.",
      tag: tag("restricted"),
    },
    {
      id: "isolated",
      label: "Isolated",
      detail:
        "As above, and Claude Code is restricted: no commands, files kept to its folders. Not a sandbox of the whole computer.",
      tag: tag("isolated"),
    },
    {
      id: "owner_environment",
      label: "With your own setup",
      detail:
        "Teammates' requests get your CLAUDE.md, skills, plugins, MCP servers and credentials, as yours do.",
      warning: "Anyone it's shared with can reach what you can on this computer.",
    },
  ];
}

/** Why teammates' requests will fail with the chosen profile, or null when they won't. */
export function profileProblem(
  profile: ExecutionProfile,
  entry: RuntimeEntry | null | undefined,
  computerName: string | null,
): string | null {
  if (computerName === null || computerRuns(profile, entry)) return null;
  return entry?.contract
    ? `${computerName} can't run teammates' requests this way with this runtime. They'll fail and say why until you pick another option or runtime.`
    : `${computerName}'s gateway is older and doesn't say what it can protect, so teammates' requests fail there. Update it, or let them use your own setup.`;
}
