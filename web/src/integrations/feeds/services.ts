// The services a room can follow besides GitHub: how each names what it follows and what it
// can tell a room.
import type { FeedService } from "./client";

export interface FeedServiceInfo {
  name: FeedService;
  label: string;
  /** What one subscription follows: a team, a project… */
  scope: string;
  /** How "*" reads. */
  every: string;
  /** A scope to show in examples. */
  example: string;
  features: readonly string[];
}

export const FEED_SERVICE_INFO: readonly FeedServiceInfo[] = [
  {
    name: "linear",
    label: "Linear",
    scope: "team",
    every: "every team",
    example: "ENG",
    features: ["issues", "comments", "projects"],
  },
  {
    name: "sentry",
    label: "Sentry",
    scope: "project",
    every: "every project",
    example: "web",
    features: ["issues", "alerts", "metrics"],
  },
  {
    name: "pagerduty",
    label: "PagerDuty",
    scope: "service",
    every: "every service",
    example: "checkout-api",
    features: ["incidents", "notes"],
  },
  {
    name: "vercel",
    label: "Vercel",
    scope: "project",
    every: "every project",
    example: "web",
    features: ["production", "previews"],
  },
  {
    name: "jira",
    label: "Jira",
    scope: "project",
    every: "every project",
    example: "OPS",
    features: ["issues", "comments"],
  },
  {
    name: "stripe",
    label: "Stripe",
    scope: "mode",
    every: "live and test",
    example: "live",
    features: ["payments", "disputes", "subscriptions", "payouts"],
  },
  {
    name: "bitbucket",
    label: "Bitbucket",
    scope: "repository",
    every: "every repository",
    example: "fernhill/web",
    features: ["pulls", "pushes", "pipelines", "comments"],
  },
];

/** Linear and Jira keys are shown in capitals, as on their issues. */
const UPPER_CASE: readonly FeedService[] = ["linear", "jira"];

/** A scope as a room is told it: "*" as the service's "every" phrase. */
export function scopeShown(service: FeedServiceInfo, scope: string): string {
  if (scope === "*") return service.every;
  return UPPER_CASE.includes(service.name) ? scope.toUpperCase() : scope;
}
