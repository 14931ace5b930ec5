// What "/github help" and each feed command's help say: Markdown, shown as a private result.
import type { FeedServiceInfo } from "../../../integrations/feeds/services";

const CONNECTIONS = "**Settings › Workspace › Connections**";

export const GITHUB_HELP = `**Follow a repository**

- \`/github subscribe owner/repo\` follows a repository in this room. The workspace's GitHub App must be installed on it; a workspace owner connects GitHub in ${CONNECTIONS}.
- \`/github list\` shows what this room follows.
- \`/github unsubscribe owner/repo\` stops following it. Name features to stop only those, as in \`/github unsubscribe owner/repo commits\`. \`/github unsubscribe\` alone stops every repository.

**What the room hears**

- On unless you turn them off: issues, pulls, commits, releases and deployments.
- Added when you name them: reviews, comments, branches and workflows, as in \`/github subscribe owner/repo reviews workflows\`.
- Subscribing again only adds: it never takes away what the room already follows.

**Filters**

- \`branches:main,release/*\`: commits and Actions on those branches. Without it, the default branch; \`branches:*\` for every branch.
- \`labels:bug,-wip\`: issues and pull requests with one of the labels; a minus excludes a label.
- \`drafts:off\`: a pull request only once it's ready for review.
- \`bots:off\`: nothing by Dependabot, Renovate or other apps.
- \`people:workspace\`: only people who linked their GitHub login to this workspace.

**GitHub Actions**

- \`workflows:all\`: every run, updated live.
- \`workflows:changes\` (the default): failures, and the first pass after one.
- \`workflows:failures\`: failures only.
- \`workflow:CI,Deploy\`: only those workflows. Quote a name with spaces: \`workflow:"Build and test"\`.
- \`on:push,pull_request\`: only runs started by those trigger events.
- A failed run names the job and the step that failed; an owner can show the end of its log in **Room details › GitHub**.

**Pull requests**

Each pull request gets one message that's kept up to date (assignee, checks, reviews); the rest goes into its thread.

**Room details › GitHub** has buttons for all of this.`;

interface FeedHelpText {
  /** How to name what to follow, after "/{name} subscribe {example}". */
  scope: string;
  /** What each feature brings, by feature. */
  hears: Record<string, string>;
  /** How its messages look, beyond one message per item. */
  shows?: string;
}

const FEED_HELP: Record<string, FeedHelpText> = {
  linear: {
    scope:
      "follows a team by its key, the letters before its issue numbers (ENG in ENG-123). `/linear subscribe *` follows every team.",
    hears: {
      issues: "issues opened, moved, assigned, reprioritised or deleted",
      comments: "comments on issues",
      projects: "project updates, in rooms that follow `*`",
    },
  },
  sentry: {
    scope: "follows a project by its slug. `/sentry subscribe *` follows every project.",
    hears: {
      issues: "issues that are new, regressed, resolved, archived or assigned",
      alerts: "alerts that fire",
      metrics: "metric alerts going critical, warning or resolved",
    },
  },
  pagerduty: {
    scope:
      "follows a service by its name in lower case with dashes, or by its id. `/pagerduty subscribe *` follows every service.",
    hears: {
      incidents: "incidents triggered, acknowledged and resolved",
      notes: "notes added to incidents",
    },
  },
  vercel: {
    scope: "follows a project by its name. `/vercel subscribe *` follows every project.",
    hears: {
      production: "production deployments",
      previews: "preview deployments",
    },
    shows: "A deployment shows Building, then Ready or Failed, with a Visit link.",
  },
  jira: {
    scope:
      "follows a project by its key, the letters before its issue numbers (OPS in OPS-42). `/jira subscribe *` follows every project.",
    hears: {
      issues: "issues created, updated and deleted",
      comments: "comments on issues",
    },
  },
  stripe: {
    scope:
      "follows the live mode; `/stripe subscribe test` the test mode, and `/stripe subscribe *` both.",
    hears: {
      payments: "failed payments and invoices, and refunds",
      disputes: "disputes",
      subscriptions: "subscriptions starting or ending",
      payouts: "payouts",
    },
    shows: "Messages open Stripe; nothing that moves money is a button.",
  },
  bitbucket: {
    scope:
      "follows a repository by its workspace and repository joined by “/”. A Bitbucket workspace alone (`/bitbucket subscribe fernhill`) follows all its repositories, and `/bitbucket subscribe *` every repository.",
    hears: {
      pulls: "pull requests opened, updated, approved, with changes asked for, merged or declined",
      comments: "comments on pull requests",
      pushes: "pushes of commits and tags",
      pipelines: "pipelines that fail, and pass again",
    },
    shows: "“View details” on a pull request shows its description, files and diffs.",
  },
};

/** The help of one feed service. */
export function feedHelp(service: FeedServiceInfo): string {
  const { name, label, example } = service;
  const text = FEED_HELP[name];
  if (!text) return "";
  const hears = service.features.map((f) => `- **${f}**: ${text.hears[f] ?? f}`).join("\n");
  return `**Follow ${label}**

- \`/${name} subscribe ${example}\` ${text.scope} A workspace owner sets ${label} up first in ${CONNECTIONS}.
- \`/${name} list\` shows what this room follows.
- \`/${name} unsubscribe ${example}\` stops following it. Name features to stop only those.

**What the room hears**

${hears}

All of them are on unless you name some, as in \`/${name} subscribe ${example} ${service.features[0]}\`.

**How it shows**

Each item is one message that's kept up to date, with what follows in its thread.${text.shows ? ` ${text.shows}` : ""}`;
}
