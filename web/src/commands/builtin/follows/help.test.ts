// @vitest-environment node
import { FEED_SERVICE_INFO } from "../../../integrations/feeds/services";
import { feedHelp, GITHUB_HELP } from "./help";

// What each help must tell, as words it has to contain (without case).
const GITHUB_ITEMS = [
  "/github subscribe owner/repo",
  "GitHub App",
  "workspace owner",
  "Settings › Workspace › Connections",
  "/github list",
  "/github unsubscribe owner/repo commits",
  "/github unsubscribe` alone stops every repository",
  "issues, pulls, commits, releases and deployments",
  "unless you turn them off",
  "reviews, comments, branches and workflows",
  "only adds",
  "branches:",
  "commits and Actions",
  "default branch",
  "branches:*",
  "labels:",
  "minus excludes",
  "drafts:off",
  "ready for review",
  "bots:off",
  "Dependabot, Renovate",
  "people:workspace",
  "linked their GitHub login",
  "workflows:all",
  "every run, updated live",
  "workflows:changes` (the default)",
  "first pass after",
  "workflows:failures",
  "workflow:",
  "on:",
  "trigger events",
  "job and the step",
  "end of its log",
  "one message that's kept up to date",
  "assignee, checks, reviews",
  "thread",
  "Room details › GitHub** has buttons",
];

const FEED_ITEMS: Record<string, string[]> = {
  linear: [
    "key",
    "issue numbers",
    "opened, moved, assigned, reprioritised or deleted",
    "comments",
    "projects",
    "follow `*`",
  ],
  sentry: [
    "slug",
    "new, regressed, resolved, archived or assigned",
    "alerts that fire",
    "critical, warning or resolved",
  ],
  pagerduty: ["lower case with dashes", "its id", "triggered, acknowledged and resolved", "notes"],
  vercel: [
    "project by its name",
    "production deployments",
    "preview deployments",
    "Building, then Ready or Failed",
    "Visit link",
  ],
  jira: ["key", "issue numbers", "created, updated and deleted", "comments"],
  stripe: [
    "`/stripe subscribe test`",
    "`/stripe subscribe *` both",
    "failed payments and invoices",
    "refunds",
    "disputes",
    "starting or ending",
    "payouts",
    "open Stripe",
    "nothing that moves money is a button",
  ],
  bitbucket: [
    "workspace and repository joined by “/”",
    "workspace alone",
    "all its repositories",
    "every repository",
    "opened, updated, approved, with changes asked for, merged or declined",
    "comments",
    "pushes of commits and tags",
    "pipelines that fail, and pass again",
    "View details",
    "description, files and diffs",
  ],
};

const missing = (text: string, items: readonly string[]) =>
  items.filter((item) => !text.toLowerCase().includes(item.toLowerCase()));

describe("the help texts", () => {
  it("GitHub's names everything there is to know", () => {
    expect(missing(GITHUB_HELP, GITHUB_ITEMS)).toEqual([]);
  });

  it.each(FEED_SERVICE_INFO.map((s) => [s.name, s] as const))(
    "%s's names its items",
    (name, service) => {
      const text = feedHelp(service);
      const common = [
        `/${name} subscribe ${service.example}`,
        "Settings › Workspace › Connections",
        "workspace owner",
        `/${name} list`,
        `/${name} unsubscribe`,
        "stop only those",
        "on unless you name some",
        "one message that's kept up to date",
        "in its thread",
        ...service.features.map((f) => `**${f}**`),
      ];
      expect(missing(text, [...common, ...(FEED_ITEMS[name] ?? ["(no list)"])])).toEqual([]);
    },
  );
});
