// What rooms follow: subscribing again only adds, unsubscribing named features keeps the
// rest, none stops it; both behind their features.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("room follows", () => {
  const s = freshStandin();

  async function rooms() {
    const { rooms } = await s.control("POST", "/_control/work-seed");
    return rooms as { general: string; design: string };
  }

  it("follows a repository: again only adds, named features stop alone, none stops it", async () => {
    const mira = await s.as(MIRA);
    const { general } = await rooms();
    const github = `/api/rooms/${general}/github`;
    const subscribe = (body: Record<string, unknown>) =>
      mira.call("POST", github, { action: "subscribe", repository: "fernhill/atlas", ...body });

    let answer = (await subscribe({})).body;
    assert.deepEqual(answer.subscription.features, [
      "issues",
      "pulls",
      "commits",
      "releases",
      "deployments",
    ]);
    answer = (await subscribe({ features: ["reviews"], skipDrafts: true })).body;
    assert.deepEqual(answer.subscription.features, [
      "issues",
      "pulls",
      "commits",
      "releases",
      "deployments",
      "reviews",
    ]);
    // Workflow options follow workflows too; the repository's case doesn't make another.
    answer = (await subscribe({ repository: "Fernhill/Atlas", workflowMode: "failures" })).body;
    assert.equal(answer.subscriptions.length, 1);
    assert.ok(answer.subscription.features.includes("workflows"));
    assert.deepEqual(
      [answer.subscription.skipDrafts, answer.subscription.workflowMode],
      [true, "failures"],
    );
    await subscribe({ repository: "fernhill/web" });

    const unsubscribe = (body: Record<string, unknown>) =>
      mira.call("POST", `${github}/unsubscribe`, body);
    const some = (
      await unsubscribe({ repository: "fernhill/atlas", features: ["commits", "reviews"] })
    ).body;
    assert.deepEqual(
      [some.removed, some.features],
      [false, ["issues", "pulls", "releases", "deployments", "workflows"]],
    );
    const all = (await unsubscribe({ repository: "fernhill/atlas" })).body;
    assert.deepEqual([all.removed, all.features], [true, []]);
    assert.deepEqual(
      (await mira.call("GET", github)).body.subscriptions.map(
        (x: { repository: string }) => x.repository,
      ),
      ["fernhill/web"],
    );
    const gone = await unsubscribe({ repository: "fernhill/atlas" });
    assert.deepEqual(
      [gone.status, gone.body.error],
      [404, "This room doesn't follow fernhill/atlas."],
    );

    const refused: [Record<string, unknown>, string][] = [
      [{ repository: "not a repo" }, "Which repository? Give it as owner/repo."],
      [
        { features: ["stars"] },
        "GitHub has no stars: choose from issues, pulls, commits, releases, deployments, reviews, comments, branches, workflows.",
      ],
      [{ workflowMode: "sometimes" }, "workflowMode is all, changes or failures."],
    ];
    for (const [body, error] of refused) {
      const reply = await subscribe(body);
      assert.deepEqual([reply.status, reply.body.error], [400, error], JSON.stringify(body));
    }
  });

  it("follows a feed's scope the same way, with every feature when none is named", async () => {
    const mira = await s.as(MIRA);
    const { general } = await rooms();
    const feeds = `/api/rooms/${general}/feeds`;
    const follow = (body: Record<string, unknown>) =>
      mira.call("POST", feeds, { service: "linear", ...body });

    let answer = (await follow({ scope: "ENG", features: ["issues"] })).body;
    assert.deepEqual(answer.subscription.features, ["issues"]);
    answer = (await follow({ scope: "eng", features: ["projects"] })).body;
    assert.deepEqual(
      [answer.subscription.scope, answer.subscription.features],
      ["ENG", ["issues", "projects"]],
    );
    answer = (await follow({ service: "stripe", scope: "*" })).body;
    assert.deepEqual(answer.subscription.features, [
      "payments",
      "disputes",
      "subscriptions",
      "payouts",
    ]);

    const left = (
      await mira.call("POST", `${feeds}/unsubscribe`, {
        service: "linear",
        scope: "ENG",
        features: ["issues"],
      })
    ).body;
    assert.deepEqual([left.removed, left.features], [false, ["projects"]]);
    const listed = (await mira.call("GET", `${feeds}?service=linear`)).body.subscriptions;
    assert.deepEqual(
      listed.map((x: { features: string[] }) => x.features),
      [["projects"]],
    );

    const unknown = await follow({ scope: "ENG", features: ["alerts"] });
    assert.deepEqual(
      [unknown.status, unknown.body.error],
      [400, "Linear has no alerts: choose from issues, comments, projects."],
    );
  });

  it("answers 404 without the feature, and lets only the room's members change it", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { design } = await rooms();
    const changed = await tomas.call("POST", `/api/rooms/${design}/github`, {
      repository: "fernhill/atlas",
    });
    assert.deepEqual([changed.status, changed.body.error], [403, "Join #design first."]);
    assert.equal((await tomas.call("GET", `/api/rooms/${design}/github`)).status, 200);

    await s.control("PUT", "/_control/features", { disable: ["github-notifications", "feeds"] });
    assert.equal((await mira.call("GET", `/api/rooms/${design}/github`)).status, 404);
    assert.equal((await mira.call("GET", `/api/rooms/${design}/feeds`)).status, 404);
  });
  it("updates a repository's whole filter set by id, with the optional groups switchable", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { general } = await rooms();
    const github = `/api/rooms/${general}/github`;
    const { subscription } = (await mira.call("POST", github, { repository: "fernhill/atlas" }))
      .body;
    assert.match(subscription.id, /^ghs-/);
    assert.deepEqual(
      [subscription.branches, subscription.labels, subscription.workflowLogs],
      [null, [], false],
    );

    const put = (who: typeof mira, body: Record<string, unknown>) =>
      who.call("PUT", `${github}/${subscription.id}`, body);
    const whole = {
      features: ["issues", "workflows"],
      branches: ["main", "release/*"],
      labels: [],
    };
    let answer = (await put(mira, { ...whole, workflowLogs: true })).body.subscription;
    assert.deepEqual(
      [answer.features, answer.branches, answer.workflowLogs],
      [["issues", "workflows"], ["main", "release/*"], true],
    );
    answer = (await put(mira, { ...whole, branches: null })).body.subscription;
    assert.equal(answer.branches, null);

    const refused: [typeof mira, Record<string, unknown>, number][] = [
      [mira, { ...whole, features: [] }, 400],
      [tomas, { ...whole, workflowLogs: false }, 403],
    ];
    for (const [who, body, status] of refused) {
      assert.equal((await put(who, body)).status, status, JSON.stringify(body));
    }
    assert.equal((await mira.call("PUT", `${github}/ghs-999`, whole)).status, 404);

    await s.control("PUT", "/_control/follows/github-fields", { drafts: false, logs: false });
    const [listed] = (await mira.call("GET", github)).body.subscriptions;
    assert.deepEqual(
      ["skipDrafts" in listed, "workflowLogs" in listed, "workflowMode" in listed],
      [false, false, true],
    );
  });

  it("lists the app's repositories only once GitHub is connected", async () => {
    const mira = await s.as(MIRA);
    await rooms();
    const before = await mira.call("GET", "/api/workspace/github/repositories");
    assert.equal(before.status, 409);
    await s.control("PUT", "/_control/github/connected", {
      on: true,
      repositories: ["fernhill/atlas"],
    });
    const after = await mira.call("GET", "/api/workspace/github/repositories");
    assert.deepEqual(after.body.repositories, ["fernhill/atlas"]);
    // A reset forgets it.
    await rooms();
    assert.equal((await mira.call("GET", "/api/workspace/github/repositories")).status, 409);
  });
});
