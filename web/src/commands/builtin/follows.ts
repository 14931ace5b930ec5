// A room following GitHub repositories and the feed services.
import type { CommandRecord } from "../types";

export const FOLLOW_COMMANDS: Partial<
  Record<
    "github" | "linear" | "sentry" | "pagerduty" | "vercel" | "jira" | "stripe" | "bitbucket",
    CommandRecord
  >
> = {};
