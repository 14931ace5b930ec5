// The commands' index first: the built-ins it gathers import it back.
import "../../index";
import { ApiError } from "../../../lib/api/errors";
import { testContext } from "../../testing";
import type { Outcome, RunnerDeps, ToastAction } from "../../types";
import { FOLLOW_COMMANDS } from "../follows";

type Name = keyof typeof FOLLOW_COMMANDS;
type Route = (body: unknown) => unknown;

interface Toast {
  text: string;
  action?: ToastAction;
}

/** Runner deps whose server answers by "METHOD path"; `calls` lists the requests in order. */
function fakeDeps(routes: Record<string, Route>, features = ["github-notifications", "feeds"]) {
  const calls: { at: string; body: unknown }[] = [];
  const toasts: Toast[] = [];
  const call = async (method: string, path: string, body?: unknown) => {
    const at = `${method} ${path}`;
    calls.push({ at, body });
    const route = routes[at];
    if (!route) throw new Error(`no route ${at}`);
    return route(body);
  };
  const deps = {
    api: { call },
    context: testContext({ roomId: "r-general" }),
    hasFeature: (name: string) => features.includes(name),
    toast: (text: string, options?: { action?: ToastAction }) =>
      toasts.push({ text, action: options?.action }),
  } as unknown as RunnerDeps;
  return { deps, calls, toasts };
}

async function run(name: Name, args: string, deps: RunnerDeps): Promise<Outcome> {
  const record = FOLLOW_COMMANDS[name]!;
  const line = `/${name} ${args}`;
  const read = record.read(args, deps.env, { markdown: line, plain: line });
  if (!read.ok) throw new Error(`refused: ${read.error}`);
  return record.run(read.value, deps);
}

/** What a window event of that name carries when the action runs. */
async function busDetail(name: string, act: () => unknown): Promise<unknown> {
  let detail: unknown = "(none)";
  const listen = (event: Event) => (detail = (event as CustomEvent).detail);
  window.addEventListener(name, listen);
  try {
    await act();
  } finally {
    window.removeEventListener(name, listen);
  }
  return detail;
}

const GITHUB = "/api/rooms/r-general/github";
const FEEDS = "/api/rooms/r-general/feeds";
const followed =
  (...repositories: string[]) =>
  () => ({
    subscriptions: repositories.map((repository) => ({
      repository,
      features: ["issues", "pulls"],
    })),
  });

describe("help", () => {
  it.each<[Name, string]>([
    ["github", "GitHub in this room"],
    ["pagerduty", "PagerDuty in this room"],
    ["stripe", "Stripe in this room"],
  ])("/%s help shows its text even where the server can't follow", async (name, title) => {
    const { deps, calls } = fakeDeps({}, []);
    const outcome = await run(name, "help", deps);
    expect(outcome).toMatchObject({ kind: "result", title, icon: "code" });
    expect((outcome as { text: string }).text).toContain(`/${name} subscribe`);
    expect(calls).toEqual([]);
  });
});

describe("a server without the feature", () => {
  it.each<[Name, string, string]>([
    ["github", "list", "This server can't follow GitHub repositories yet. It needs updating."],
    [
      "github",
      "unsubscribe",
      "This server can't follow GitHub repositories yet. It needs updating.",
    ],
    ["linear", "subscribe ENG", "This server can't follow Linear yet. It needs updating."],
    ["bitbucket", "list", "This server can't follow Bitbucket yet. It needs updating."],
  ])("/%s %s says so and asks nothing", async (name, args, message) => {
    const { deps, calls } = fakeDeps({}, []);
    expect(await run(name, args, deps)).toEqual({ kind: "error", message });
    expect(calls).toEqual([]);
  });
});

describe("/github", () => {
  it("lists the room's repositories with Manage, which opens this room's GitHub settings", async () => {
    const { deps, toasts } = fakeDeps({
      [`GET ${GITHUB}`]: () => ({
        subscriptions: [
          { repository: "fernhill/atlas", features: ["issues", "pulls", "reviews"] },
          { repository: "fernhill/web", features: ["releases"] },
        ],
      }),
    });
    expect(await run("github", "list", deps)).toEqual({ kind: "done" });
    expect(toasts).toHaveLength(1);
    expect(toasts[0]!.text).toBe("fernhill/atlas: issues, pulls, reviews · fernhill/web: releases");
    expect(toasts[0]!.action?.label).toBe("Manage");
    const detail = await busDetail("pellmora:room-github", () => toasts[0]!.action!.run());
    expect(detail).toEqual({ roomId: "r-general" });
  });

  it("says so when the room follows nothing", async () => {
    const { deps, toasts } = fakeDeps({ [`GET ${GITHUB}`]: followed() });
    await run("github", "subscribe list", deps);
    expect(toasts).toEqual([
      { text: "This room doesn't follow any repository. /github subscribe owner/repo" },
    ]);
  });

  it("subscribes with the features and the options given", async () => {
    const { deps, calls, toasts } = fakeDeps({
      [`POST ${GITHUB}`]: () => ({
        subscription: {
          repository: "fernhill/atlas",
          features: ["issues", "pulls", "commits", "releases", "deployments", "workflows"],
        },
      }),
    });
    await run(
      "github",
      "subscribe https://github.com/fernhill/atlas.git workflow:CI drafts:off",
      deps,
    );
    expect(calls).toEqual([
      {
        at: `POST ${GITHUB}`,
        body: {
          action: "subscribe",
          repository: "fernhill/atlas",
          features: ["workflows"],
          workflowNames: ["CI"],
          skipDrafts: true,
        },
      },
    ]);
    expect(toasts[0]!.text).toBe(
      "This room now follows fernhill/atlas: issues, pulls, commits, releases, deployments and workflows.",
    );
  });

  it.each([
    [
      "unsubscribe fernhill/atlas commits",
      { repository: "fernhill/atlas", features: ["commits"] },
      { repository: "fernhill/atlas", features: ["issues", "pulls"], removed: false },
      "This room still follows issues and pulls on fernhill/atlas.",
    ],
    [
      "unsubscribe fernhill/Atlas",
      { repository: "fernhill/Atlas" },
      { repository: "fernhill/atlas", features: [], removed: true },
      "This room no longer follows fernhill/atlas.",
    ],
  ])("/github %s", async (args, sent, answer, said) => {
    const { deps, calls, toasts } = fakeDeps({ [`POST ${GITHUB}/unsubscribe`]: () => answer });
    await run("github", args, deps);
    expect(calls).toEqual([{ at: `POST ${GITHUB}/unsubscribe`, body: sent }]);
    expect(toasts).toEqual([{ text: said }]);
  });

  it("unsubscribe alone stops every repository, one unsubscribe each with no features", async () => {
    const { deps, calls, toasts } = fakeDeps({
      [`GET ${GITHUB}`]: followed("fernhill/atlas", "fernhill/web", "fernhill/docs"),
      [`POST ${GITHUB}/unsubscribe`]: (body) => ({
        ...(body as object),
        features: [],
        removed: true,
      }),
    });
    expect(await run("github", "unsubscribe", deps)).toEqual({ kind: "done" });
    expect(calls.slice(1)).toEqual([
      { at: `POST ${GITHUB}/unsubscribe`, body: { repository: "fernhill/atlas" } },
      { at: `POST ${GITHUB}/unsubscribe`, body: { repository: "fernhill/web" } },
      { at: `POST ${GITHUB}/unsubscribe`, body: { repository: "fernhill/docs" } },
    ]);
    expect(toasts).toEqual([
      { text: "This room no longer follows fernhill/atlas, fernhill/web and fernhill/docs." },
    ]);
  });

  it("unsubscribe alone in a room that follows nothing says so", async () => {
    const { deps, calls, toasts } = fakeDeps({ [`GET ${GITHUB}`]: followed() });
    await run("github", "unsubscribe", deps);
    expect(calls).toHaveLength(1);
    expect(toasts).toEqual([{ text: "This room doesn't follow any repository." }]);
  });

  it("unsubscribe alone counts one stopped meanwhile, and tells what's left when one fails", async () => {
    const refusals: Record<string, ApiError> = {
      "fernhill/web": new ApiError("This room doesn't follow fernhill/web.", 404),
      "fernhill/docs": new ApiError("Join #general first.", 403),
    };
    const { deps, toasts } = fakeDeps({
      [`GET ${GITHUB}`]: followed("fernhill/atlas", "fernhill/web", "fernhill/docs"),
      [`POST ${GITHUB}/unsubscribe`]: (body) => {
        const refusal = refusals[(body as { repository: string }).repository];
        if (refusal) throw refusal;
        return { features: [], removed: true };
      },
    });
    expect(await run("github", "unsubscribe", deps)).toEqual({
      kind: "error",
      message:
        "This room no longer follows fernhill/atlas and fernhill/web, but it still follows fernhill/docs: Join #general first.",
    });
    expect(toasts).toEqual([]);
  });
});

describe("the feed commands", () => {
  it("list the service's scopes as each shows, with Manage for that service", async () => {
    const { deps, calls, toasts } = fakeDeps({
      [`GET ${FEEDS}?service=linear`]: () => ({
        subscriptions: [
          { service: "linear", scope: "eng", features: ["issues", "comments"] },
          { service: "linear", scope: "*", features: ["projects"] },
          // An older server that ignores the service asked for.
          { service: "jira", scope: "ops", features: ["issues"] },
        ],
      }),
    });
    await run("linear", "list", deps);
    expect(calls.map((c) => c.at)).toEqual([`GET ${FEEDS}?service=linear`]);
    expect(toasts[0]!.text).toBe("ENG: issues, comments · every team: projects");
    const detail = await busDetail("pellmora:room-linear", () => toasts[0]!.action!.run());
    expect(detail).toEqual({ roomId: "r-general" });
  });

  it.each<[Name, string]>([
    ["sentry", "This room doesn't follow any Sentry project. /sentry subscribe web"],
    ["stripe", "This room doesn't follow any Stripe mode. /stripe subscribe live"],
  ])("/%s list says so when nothing is followed", async (name, said) => {
    const { deps, toasts } = fakeDeps({ [`GET ${FEEDS}?service=${name}`]: () => ({}) });
    await run(name, "list", deps);
    expect(toasts).toEqual([{ text: said }]);
  });

  it("subscribe names features only when some are given", async () => {
    const { deps, calls, toasts } = fakeDeps({
      [`POST ${FEEDS}`]: (body) => ({
        subscription: {
          features: ["payments", "disputes", "subscriptions", "payouts"],
          ...(body as object),
        },
      }),
    });
    await run("stripe", "subscribe *", deps);
    await run("jira", "subscribe ops Comments,", deps);
    expect(calls.map((c) => c.body)).toEqual([
      { service: "stripe", scope: "*" },
      { service: "jira", scope: "ops", features: ["comments"] },
    ]);
    expect(toasts.map((t) => t.text)).toEqual([
      "This room now follows live and test on Stripe: payments, disputes, subscriptions and payouts.",
      "This room now follows OPS on Jira: comments.",
    ]);
  });

  it.each([
    [
      "unsubscribe fernhill/web pushes",
      { service: "bitbucket", scope: "fernhill/web", features: ["pushes"] },
      { scope: "fernhill/web", features: ["pulls", "comments"], removed: false },
      "This room still follows pulls and comments on fernhill/web.",
    ],
    [
      "unsubscribe *",
      { service: "bitbucket", scope: "*" },
      { scope: "*", features: [], removed: true },
      "This room no longer follows every repository.",
    ],
  ])("/bitbucket %s", async (args, sent, answer, said) => {
    const { deps, calls, toasts } = fakeDeps({ [`POST ${FEEDS}/unsubscribe`]: () => answer });
    await run("bitbucket", args, deps);
    expect(calls).toEqual([{ at: `POST ${FEEDS}/unsubscribe`, body: sent }]);
    expect(toasts).toEqual([{ text: said }]);
  });
});
