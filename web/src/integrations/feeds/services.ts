// The services a room can follow besides GitHub: how each names what it follows, what it can
// tell a room, and how it is drawn and described. The one list of them: the others check
// against it.
import type { BrandName, IconName } from "../../ui/icons/names";

/** A text with some words in bold: plain strings and `{ bold }` parts, in order. */
export type Emphasised = readonly (string | { bold: string })[];

/** One thing a room can hear about from a service, as its toggle reads. */
export interface FeedFeature {
  id: string;
  label: string;
  /** The toggle's title. */
  detail: string;
}

/** What a token lets the relay's messages do, and where it is made. */
export interface FeedButtons {
  /** "Let people …": what the buttons do. */
  enables: string;
  /** Where the token comes from. */
  where: string;
  /** The token field's placeholder, in the service's own token form. */
  placeholder: string;
}

export interface FeedServiceInfo<Name extends string = FeedService> {
  name: Name;
  label: string;
  /** What one subscription follows: a team, a project… */
  scope: string;
  /** How "*" reads. */
  every: string;
  /** A scope to show in examples. */
  example: string;
  /** The feature ids, in the toggles' order. */
  features: readonly string[];
  /** Each feature with its label and detail, in the same order. */
  featureInfo: readonly FeedFeature[];
  /** The follow field's placeholder. */
  placeholder: string;
  /** The room's Follows tab. */
  lead: string;
  /** Step 1 of connecting: what to do in the service. */
  setUp: Emphasised;
  /** The server makes the signing secret; otherwise the owner pastes the service's. */
  serverSecret: boolean;
  /** The name the service gives its secret. */
  secret: string;
  /** Shown after the steps, when there is more to do. */
  after?: string;
  /** What a token adds; Stripe has no buttons. */
  buttons?: FeedButtons;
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
    placeholder: "Team key, like ENG",
    featureInfo: [
      { id: "issues", label: "Issues", detail: "Opened, moved, assigned, reprioritised, deleted" },
      { id: "comments", label: "Comments", detail: "On issues" },
      { id: "projects", label: "Project updates", detail: "In rooms that follow every team" },
    ],
    glyph: "list-checks",
    about:
      "Rooms follow teams and hear about issues, comments and project updates. Agents can get Linear tools too.",
    lead: "The Linear relay posts what happens on these teams here. Each issue gets one message, kept up to date, with the rest in its thread.",
    relay: "Posts what happens in Linear in the rooms that follow a team.",
    setUp: [
      "In Linear, open Settings › API › Webhooks › New webhook. Paste the URL, pick ",
      { bold: "Issues, Comments and Project updates" },
      ", and save. Then copy the webhook's signing secret into the field below.",
    ],
    serverSecret: false,
    secret: "Signing secret",
    buttons: {
      enables: "Let people mark issues done, reopen and take them from Pellmora.",
      where:
        "Linear › Settings › Security & access › Personal API keys. Best from a shared account: Linear shows changes under the key's owner.",
      placeholder: "lin_api_…",
    },
  },
  {
    name: "sentry",
    label: "Sentry",
    scope: "project",
    every: "every project",
    example: "web",
    placeholder: "Project slug, like web",
    featureInfo: [
      { id: "issues", label: "Issues", detail: "New, regressed, resolved, archived, assigned" },
      { id: "alerts", label: "Alerts", detail: "Issue alert rules that fire" },
      { id: "metrics", label: "Metric alerts", detail: "Critical, warning, resolved" },
    ],
    glyph: "triangle-alert",
    about:
      "Rooms follow projects and hear about issues and alerts. Agents can get Sentry tools too.",
    lead: "The Sentry relay posts these projects' issues and alerts here. Each issue gets one message, kept up to date, with alerts in its thread.",
    relay: "Posts Sentry issues and alerts in the rooms that follow a project.",
    setUp: [
      "In Sentry, open Settings › Custom Integrations › Create New Integration › Internal Integration. Paste the URL as its Webhook URL, turn on ",
      { bold: "Alert Rule Action" },
      ", tick ",
      { bold: "issue" },
      " under Webhooks, and save. Then copy its Client Secret into the field below.",
    ],
    serverSecret: false,
    secret: "Client Secret",
    after: "For alerts, add the integration as an action on each alert rule that should post.",
    buttons: {
      enables: "Let people resolve, reopen, archive and take issues from Pellmora.",
      where:
        "The same internal integration › Token. Give it Issue & Event: Read & Write, and Member: Read.",
      placeholder: "Integration token",
    },
  },
  {
    name: "pagerduty",
    label: "PagerDuty",
    scope: "service",
    every: "every service",
    example: "checkout-api",
    placeholder: "Service name or id, like checkout-api",
    featureInfo: [
      {
        id: "incidents",
        label: "Incidents",
        detail: "Triggered, acknowledged, resolved, reassigned",
      },
      { id: "notes", label: "Notes", detail: "Added to incidents" },
    ],
    glyph: "bell",
    about: "Rooms follow services and hear about incidents and their notes.",
    lead: "The PagerDuty relay posts these services' incidents here. Each incident gets one message, kept up to date: triggered, acknowledged, resolved, and who's on it. Notes go in its thread.",
    relay: "Posts PagerDuty incidents in the rooms that follow a service.",
    setUp: [
      "In PagerDuty: Integrations › Generic Webhooks (v3) › New Webhook. Paste the URL, choose Account (or a service) as the scope, and pick the incident events. Then paste the signing secret it shows.",
    ],
    serverSecret: false,
    secret: "Signing secret",
    buttons: {
      enables: "Let people acknowledge, resolve and take incidents from Pellmora.",
      where:
        "A REST API key: Integrations › API Access Keys › Create New API Key (not read-only). Changes show under the clicker's own PagerDuty account, found by their email.",
      placeholder: "API key",
    },
  },
  {
    name: "vercel",
    label: "Vercel",
    scope: "project",
    every: "every project",
    example: "web",
    placeholder: "Project name, like web",
    featureInfo: [
      { id: "production", label: "Production", detail: "Production deployments" },
      { id: "previews", label: "Previews", detail: "Preview deployments" },
    ],
    glyph: "vercel",
    about: "Rooms follow projects and hear about production and preview deployments.",
    lead: "The Vercel relay posts these projects' deployments here. Each deployment gets one message, Building, then Ready or Failed, with a Visit link.",
    relay: "Posts Vercel deployments in the rooms that follow a project.",
    setUp: [
      "In Vercel: Team Settings › Webhooks › Create Webhook. Pick the deployment events (created, succeeded, error, canceled, promoted) and the projects, paste the URL, then paste the secret Vercel shows.",
    ],
    serverSecret: false,
    secret: "Secret",
    buttons: {
      enables:
        "Let people redeploy failed or canceled deployments and promote ready previews to production from Pellmora.",
      where: "An access token: Account Settings › Tokens, scoped to the team.",
      placeholder: "Access token",
    },
  },
  {
    name: "jira",
    label: "Jira",
    scope: "project",
    every: "every project",
    example: "OPS",
    placeholder: "Project key, like OPS",
    featureInfo: [
      { id: "issues", label: "Issues", detail: "Created, updated, deleted" },
      { id: "comments", label: "Comments", detail: "On issues" },
    ],
    glyph: "ticket",
    about: "Rooms follow projects and hear about issues and comments.",
    lead: "The Jira relay posts what happens on these projects here. Each issue gets one message, kept up to date, with the rest in its thread.",
    relay: "Posts what happens in Jira in the rooms that follow a project.",
    setUp: [
      "In Jira: Settings › System › WebHooks › Create a WebHook. Paste the URL and the secret below, and tick Issue created, updated, deleted and Comment created. Save.",
    ],
    serverSecret: true,
    secret: "Secret",
    buttons: {
      enables: "Let people mark issues done, reopen and take them from Pellmora.",
      where:
        "Your Atlassian e-mail address and an API token, joined by a colon. Make the token on Atlassian's account page, under Security › API tokens.",
      placeholder: "you@example.com:ATATT…",
    },
  },
  {
    name: "stripe",
    label: "Stripe",
    scope: "mode",
    every: "live and test",
    example: "live",
    placeholder: "live or test",
    featureInfo: [
      { id: "payments", label: "Payments", detail: "Failed payments and invoices, refunds" },
      { id: "disputes", label: "Disputes", detail: "Opened and closed" },
      { id: "subscriptions", label: "Subscriptions", detail: "Starting or ending" },
      { id: "payouts", label: "Payouts", detail: "Paid or failed" },
    ],
    glyph: "stripe",
    about: "Rooms hear about failed payments, refunds, disputes, subscriptions and payouts.",
    lead: "The Stripe relay posts failed payments and invoices, refunds, disputes, subscriptions starting or ending, and payouts here. Each gets one message.",
    relay:
      "Posts Stripe payments, disputes, subscriptions and payouts in the rooms that follow it.",
    setUp: [
      "In Stripe: Developers › Webhooks › Add endpoint. Paste the URL and pick the events ",
      {
        bold: "payment_intent.payment_failed, invoice.payment_failed, invoice.paid, charge.refunded, charge.dispute.created, charge.dispute.closed, customer.subscription.created, customer.subscription.updated, customer.subscription.deleted, payout.paid and payout.failed",
      },
      ". Then paste its signing secret.",
    ],
    serverSecret: false,
    secret: "Signing secret",
  },
  {
    name: "bitbucket",
    label: "Bitbucket",
    scope: "repository",
    every: "every repository",
    example: "fernhill/web",
    placeholder: "workspace/repo, or a workspace for all of it",
    // The toggles and the commands list them in this order.
    featureInfo: [
      {
        id: "pulls",
        label: "Pull requests",
        detail: "Opened, updated, approved, changes asked for, merged, declined",
      },
      { id: "pushes", label: "Pushes", detail: "Commits and tags" },
      { id: "pipelines", label: "Builds", detail: "Pipelines and CI that fail, and pass again" },
      { id: "comments", label: "Comments", detail: "On pull requests" },
    ],
    glyph: "bitbucket",
    about:
      "Rooms follow repositories and hear about pull requests, reviews, comments, pushes and failed builds.",
    lead: "The Bitbucket relay posts these repositories' pull requests, pushes and failed builds here. Each pull request gets one message, kept up to date, with approvals, comments and merges in its thread.",
    relay:
      "Posts Bitbucket pull requests, pushes and builds in the rooms that follow a repository.",
    setUp: [
      "In Bitbucket, open the repository's Repository settings › Webhooks › Add webhook (or the workspace's settings, for every repository). Give it a title, paste the URL and the secret below, and under Triggers choose Repository: Push, Build status created and updated, and every Pull request event. Save.",
    ],
    serverSecret: true,
    secret: "Secret",
    buttons: {
      enables:
        "Show each pull request's files and diffs in View details, and let people merge and decline pull requests from Pellmora.",
      where:
        "A repository or workspace access token (Repository settings › Access tokens) with Repositories: Read and Pull requests: Read and Write. Or a bot account's username:app-password.",
      placeholder: "Access token",
    },
  },
] as const satisfies readonly Omit<FeedServiceInfo<string>, "features">[];

export type FeedService = (typeof SERVICES)[number]["name"];

export const FEED_SERVICE_INFO: readonly FeedServiceInfo[] = SERVICES.map((service) => ({
  ...service,
  features: service.featureInfo.map((feature) => feature.id),
}));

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
