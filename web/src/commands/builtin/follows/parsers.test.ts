// @vitest-environment node
// The commands' index first: the built-ins it gathers import it back.
import "../../index";
import { testEnv } from "../../testing";
import type { ReadResult } from "../../types";
import { FOLLOW_COMMANDS } from "../follows";

const env = testEnv();

type Name = keyof typeof FOLLOW_COMMANDS;

function read(name: Name, args: string): ReadResult<unknown> {
  const record = FOLLOW_COMMANDS[name];
  if (!record) throw new Error(`no /${name}`);
  const line = `/${name} ${args}`;
  return record.read(args, env, { markdown: line, plain: line });
}

const value = (result: ReadResult<unknown>) => {
  if (!result.ok) throw new Error(`refused: ${result.error}`);
  return result.value as Record<string, unknown>;
};
const error = (result: ReadResult<unknown>) => (result.ok ? null : result.error);

describe("the follow commands", () => {
  it("are GitHub and the seven feeds, rooms only, under Workspace with the code icon", () => {
    const records = Object.values(FOLLOW_COMMANDS);
    expect(records.map((c) => c.name)).toEqual([
      "github",
      "linear",
      "sentry",
      "pagerduty",
      "vercel",
      "jira",
      "stripe",
      "bitbucket",
    ]);
    for (const record of records) {
      expect(record).toMatchObject({ group: "workspace", icon: "code", places: ["room"] });
      expect(record.agentRun).toBeFalsy();
    }
    const descriptions = Object.fromEntries(records.map((c) => [c.name, c.description]));
    expect(descriptions).toMatchObject({
      github: "Follow a GitHub repository in this room",
      linear: "Follow a Linear team in this room",
      pagerduty: "Follow a PagerDuty service in this room",
      stripe: "Follow Stripe in this room",
      bitbucket: "Follow a Bitbucket repository in this room",
    });
    expect(FOLLOW_COMMANDS.sentry!.examples).toEqual([
      "/sentry help",
      "/sentry subscribe web",
      "/sentry subscribe api issues alerts",
      "/sentry unsubscribe web metrics",
      "/sentry list",
    ]);
  });

  it("reads every example they show", () => {
    for (const record of Object.values(FOLLOW_COMMANDS)) {
      for (const example of record.examples) {
        const args = example.slice(record.name.length + 2);
        expect(error(read(record.name as Name, args)), example).toBeNull();
      }
    }
  });
});

describe("/github", () => {
  it.each([
    ["", "help"],
    ["help", "help"],
    ["?", "help"],
    ["HELP", "help"],
    ["list", "list"],
    ["subscribe list", "list"],
    ["Subscribe List", "list"],
  ])("reads %j as %s", (args, action) => {
    expect(value(read("github", args))).toEqual({ action });
  });

  it.each([
    ["fernhill/atlas", "fernhill/atlas"],
    ["https://github.com/fernhill/atlas", "fernhill/atlas"],
    ["http://www.github.com/fernhill/atlas/", "fernhill/atlas"],
    ["github.com/fernhill/atlas.git", "fernhill/atlas"],
    ["https://github.com/fernhill/atlas.git/", "fernhill/atlas"],
    ['"fernhill/my.repo_2-x"', "fernhill/my.repo_2-x"],
  ])("takes the repository from %s", (typed, repository) => {
    expect(value(read("github", `subscribe ${typed}`)).repository).toBe(repository);
    expect(value(read("github", `unsubscribe ${typed}`)).repository).toBe(repository);
  });

  it.each([
    ["subscribe", "Which repository? /github subscribe owner/repo"],
    ["subscribe atlas", "Which repository? /github subscribe owner/repo"],
    [
      "subscribe https://gitlab.com/fernhill/atlas",
      "Which repository? /github subscribe owner/repo",
    ],
    ["subscribe fernhill/atlas/pull/3", "Which repository? /github subscribe owner/repo"],
    [`subscribe ${"o".repeat(40)}/atlas`, "Which repository? /github subscribe owner/repo"],
    [`subscribe fernhill/${"r".repeat(101)}`, "Which repository? /github subscribe owner/repo"],
    ["unsubscribe fern_hill/atlas", "Which repository? /github unsubscribe owner/repo"],
    [
      "follow fernhill/atlas",
      "Try /github subscribe owner/repo, /github list, or /github help for everything it does.",
    ],
    [
      "subscribe fernhill/atlas reviewz",
      "“reviewz” isn't something to follow. Choose from issues, pulls, commits, releases, deployments, reviews, comments, branches, workflows.",
    ],
    [
      "subscribe fernhill/atlas colour:blue",
      "“colour:blue” isn't something to follow. Choose from issues, pulls, commits, releases, deployments, reviews, comments, branches, workflows.",
    ],
    [
      "unsubscribe fernhill/atlas drafts:off",
      "“drafts:off” isn't something to follow. Choose from issues, pulls, commits, releases, deployments, reviews, comments, branches, workflows.",
    ],
    [
      "subscribe fernhill/atlas workflows:some",
      "workflows: is all (every run), failures, or changes (failures and the fix after).",
    ],
    [
      "subscribe fernhill/atlas drafts:maybe",
      "drafts: is on (hear about draft pull requests) or off (only once they're ready).",
    ],
    [
      "subscribe fernhill/atlas bots:",
      "bots: is on, or off to skip Dependabot, Renovate and other bots.",
    ],
    [
      "subscribe fernhill/atlas people:team",
      "people: is everyone, or workspace for only people linked to this workspace.",
    ],
  ])("refuses %j", (args, sentence) => {
    expect(error(read("github", args))).toBe(sentence);
  });

  it("reads features in any case, a trailing comma dropped, each once", () => {
    expect(value(read("github", "subscribe fernhill/atlas Workflows, reviews reviews"))).toEqual({
      action: "subscribe",
      repository: "fernhill/atlas",
      features: ["reviews", "workflows"],
      options: {},
    });
    expect(value(read("github", "unsubscribe fernhill/atlas commits"))).toEqual({
      action: "unsubscribe",
      repository: "fernhill/atlas",
      features: ["commits"],
    });
  });

  it("reads /github unsubscribe alone as every repository", () => {
    expect(value(read("github", "unsubscribe"))).toEqual({
      action: "unsubscribe",
      repository: null,
      features: [],
    });
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ["branches:main,release/*", { branches: ["main", "release/*"] }, []],
    ["branches:", { branches: [] }, []],
    ["branches:default", { branches: [] }, []],
    ["labels:bug,-wip", { labels: ["bug", "-wip"] }, []],
    ["workflows:ALL", { workflowMode: "all" }, ["workflows"]],
    ["workflows:changes", { workflowMode: "changes" }, ["workflows"]],
    ["workflow:CI,Deploy", { workflowNames: ["CI", "Deploy"] }, ["workflows"]],
    [
      'workflow:"Build and test",Deploy',
      { workflowNames: ["Build and test", "Deploy"] },
      ["workflows"],
    ],
    ["workflow:“Lint, then test”", { workflowNames: ["Lint, then test"] }, ["workflows"]],
    ["on:push,pull_request", { workflowEvents: ["push", "pull_request"] }, ["workflows"]],
    ["drafts:off bots:no", { skipDrafts: true, skipBots: true }, []],
    ["drafts:Yes bots:true", { skipDrafts: false, skipBots: false }, []],
    ["people:workspace", { onlyMembers: true }, []],
    ["people:everyone", { onlyMembers: false }, []],
    ["Branches:main reviews", { branches: ["main"] }, ["reviews"]],
  ])("reads the option %s", (words, options, features) => {
    expect(value(read("github", `subscribe fernhill/atlas ${words}`))).toEqual({
      action: "subscribe",
      repository: "fernhill/atlas",
      features,
      options,
    });
  });
});

describe("the feed commands", () => {
  it.each<[Name, string, Record<string, unknown>]>([
    ["linear", "", { action: "help" }],
    ["sentry", "?", { action: "help" }],
    ["jira", "List", { action: "list" }],
    ["linear", "subscribe ENG", { action: "subscribe", scope: "ENG", features: [] }],
    [
      "linear",
      "subscribe eng Issues, comments",
      { action: "subscribe", scope: "eng", features: ["issues", "comments"] },
    ],
    ["stripe", "subscribe * disputes", { action: "subscribe", scope: "*", features: ["disputes"] }],
    [
      "bitbucket",
      "unsubscribe fernhill/web pushes",
      { action: "unsubscribe", scope: "fernhill/web", features: ["pushes"] },
    ],
    [
      "pagerduty",
      'subscribe "checkout-api" notes notes',
      { action: "subscribe", scope: "checkout-api", features: ["notes"] },
    ],
  ])("/%s %s", (name, args, expected) => {
    expect(value(read(name, args))).toEqual(expected);
  });

  it.each<[Name, string, string]>([
    ["linear", "subscribe", "Which team? /linear subscribe ENG"],
    ["sentry", "unsubscribe", "Which project? /sentry unsubscribe web"],
    ["pagerduty", "subscribe", "Which service? /pagerduty subscribe checkout-api"],
    ["stripe", "unsubscribe", "Which mode? /stripe unsubscribe live"],
    ["bitbucket", "subscribe", "Which repository? /bitbucket subscribe fernhill/web"],
    ["vercel", "follow web", "Try /vercel subscribe web, /vercel list, or /vercel help."],
    ["jira", "subscribe OPS issues, sprints", "Jira has no sprints: choose from issues, comments."],
    [
      "stripe",
      "subscribe live Refunds",
      "Stripe has no refunds: choose from payments, disputes, subscriptions, payouts.",
    ],
  ])("/%s %s refuses", (name, args, sentence) => {
    expect(error(read(name, args))).toBe(sentence);
  });
});
