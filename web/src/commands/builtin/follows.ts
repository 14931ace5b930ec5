// A room following GitHub repositories and the feed services.
import type { CommandRecord } from "../types";
import { FEED_COMMANDS } from "./follows/feeds";
import { GITHUB_COMMAND } from "./follows/github";

export const FOLLOW_COMMANDS: Partial<
  Record<
    "github" | "linear" | "sentry" | "pagerduty" | "vercel" | "jira" | "stripe" | "bitbucket",
    CommandRecord
  >
> = { github: GITHUB_COMMAND, ...FEED_COMMANDS };
