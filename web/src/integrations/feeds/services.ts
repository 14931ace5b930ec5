// The services a room can follow besides GitHub: how each names what it follows, what it can
// tell a room, and how it is drawn and described. The one list of them: the others check
// against it.
import type { BrandName, IconName } from "../../ui/icons/names";

export interface FeedServiceInfo<Name extends string = FeedService> {
  name: Name;
  label: string;
  /** What one subscription follows: a team, a project… */
  scope: string;
  /** How "*" reads. */
  every: string;
  /** A scope to show in examples. */
  example: string;
  features: readonly string[];
  /** Its face on relays and in Connections. */
  glyph: IconName | BrandName;
  /** Its entry in Connections. */
  about: string;
  /** Its relay's pop-over card. */
  relay: string;
}

const SERVICES = [
  {
    name: "linear",
    label: "Linear",
    scope: "team",
    every: "every team",
    example: "ENG",
    features: ["issues", "comments", "projects"],
    glyph: "list-checks",
    about:
      "Rooms follow teams and hear about issues, comments and project updates. Agents can get Linear tools too.",
    relay: "Posts what happens in Linear in the rooms that follow a team.",
  },
  {
    name: "sentry",
    label: "Sentry",
    scope: "project",
    every: "every project",
    example: "web",
    features: ["issues", "alerts", "metrics"],
    glyph: "triangle-alert",
    about:
      "Rooms follow projects and hear about issues and alerts. Agents can get Sentry tools too.",
    relay: "Posts Sentry issues and alerts in the rooms that follow a project.",
  },
  {
    name: "pagerduty",
    label: "PagerDuty",
    scope: "service",
    every: "every service",
    example: "checkout-api",
    features: ["incidents", "notes"],
    glyph: "bell",
    about: "Rooms follow services and hear about incidents and their notes.",
    relay: "Posts PagerDuty incidents in the rooms that follow a service.",
  },
  {
    name: "vercel",
    label: "Vercel",
    scope: "project",
    every: "every project",
    example: "web",
    features: ["production", "previews"],
    glyph: "vercel",
    about: "Rooms follow projects and hear about production and preview deployments.",
    relay: "Posts Vercel deployments in the rooms that follow a project.",
  },
  {
    name: "jira",
    label: "Jira",
    scope: "project",
    every: "every project",
    example: "OPS",
    features: ["issues", "comments"],
    glyph: "ticket",
    about: "Rooms follow projects and hear about issues and comments.",
    relay: "Posts what happens in Jira in the rooms that follow a project.",
  },
  {
    name: "stripe",
    label: "Stripe",
    scope: "mode",
    every: "live and test",
    example: "live",
    features: ["payments", "disputes", "subscriptions", "payouts"],
    glyph: "stripe",
    about: "Rooms hear about failed payments, refunds, disputes, subscriptions and payouts.",
    relay:
      "Posts Stripe payments, disputes, subscriptions and payouts in the rooms that follow it.",
  },
  {
    name: "bitbucket",
    label: "Bitbucket",
    scope: "repository",
    every: "every repository",
    example: "fernhill/web",
    features: ["pulls", "pushes", "pipelines", "comments"],
    glyph: "bitbucket",
    about:
      "Rooms follow repositories and hear about pull requests, reviews, comments, pushes and failed builds.",
    relay:
      "Posts Bitbucket pull requests, pushes and builds in the rooms that follow a repository.",
  },
] as const satisfies readonly FeedServiceInfo<string>[];

export type FeedService = (typeof SERVICES)[number]["name"];

export const FEED_SERVICE_INFO: readonly FeedServiceInfo[] = SERVICES;

/** The service a relay kind or section name stands for, if it is one. */
export function feedServiceInfo(name: string): FeedServiceInfo | undefined {
  return FEED_SERVICE_INFO.find((service) => service.name === name);
}

/** Linear and Jira keys are shown in capitals, as on their issues. */
const UPPER_CASE: readonly FeedService[] = ["linear", "jira"];

/** A scope as a room is told it: "*" as the service's "every" phrase. */
export function scopeShown(service: FeedServiceInfo, scope: string): string {
  if (scope === "*") return service.every;
  return UPPER_CASE.includes(service.name) ? scope.toUpperCase() : scope;
}
