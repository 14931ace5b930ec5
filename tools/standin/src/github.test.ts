// The workspace's GitHub App: connecting by manifest then install, removing an installation
// with the rooms it stops, people's claims and confirms, setting it up by hand, and the
// secrets kept out of the request record.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const ROOT = "/api/workspace/github";

describe("GitHub App", () => {
  const s = freshStandin();
  const fresh = async () => {
    await s.control("POST", "/_control/reset");
    await s.control("PUT", "/_control/github", { configured: false });
  };
  const roomId = async (name: string) =>
    (await s.control("GET", "/_control/state")).conversations.find(
      (c: any) => c.workspaceId === "w-atlas" && c.name === name,
    ).id;

  it("makes the app at the manifest page and installs it at the install page", async () => {
    await fresh();
    const mira = await s.as(MIRA);
    assert.equal((await mira.call("GET", ROOT)).body.configured, false);
    const tomas = await s.as(TOMAS);
    assert.equal((await tomas.call("POST", `${ROOT}/manifest`, {})).status, 403);

    const start = (await mira.call("POST", `${ROOT}/manifest`, {})).body;
    assert.equal(start.reachable, true);
    assert.match(start.webhookUrl, /\/api\/github\/webhook\/w-atlas$/);
    const made = await fetch(start.url);
    assert.match(await made.text(), /App created/);
    assert.equal((await fetch(start.url)).status, 404, "a used page makes nothing");
    let settings = (await mira.call("GET", ROOT)).body;
    assert.ok(settings.verifiedAt);
    assert.deepEqual(settings.installations, []);
    assert.equal((await mira.call("GET", `${ROOT}/repositories`)).status, 409);

    const { url } = (await mira.call("POST", `${ROOT}/install`, {})).body;
    assert.match(await (await fetch(url)).text(), /installed on fernhill/);
    settings = (await mira.call("GET", ROOT)).body;
    assert.deepEqual(
      settings.installations.map((i: any) => [i.account, i.type]),
      [["fernhill", "Organization"]],
    );
    assert.equal((await mira.call("GET", `${ROOT}/repositories`)).status, 200);

    const recorded = (await s.control("GET", "/_control/recorded?prefix=/api/github-pages")).calls;
    assert.ok(recorded.length >= 2);
    assert.ok(recorded.every((c: any) => c.path.endsWith("/(secret)")));
  });

  it("removing an installation stops the rooms that followed its account's repositories", async () => {
    await fresh();
    const mira = await s.as(MIRA);
    await s.control("PUT", "/_control/github", {
      configured: true,
      verified: true,
      installations: [
        { id: 7, account: "fernhill" },
        { id: 8, account: "mira", type: "User", shared: true },
      ],
    });
    const general = await roomId("general");
    const design = await roomId("design");
    for (const [room, repository] of [
      [general, "fernhill/atlas"],
      [design, "fernhill/site"],
      [design, "mira/notes"],
    ]) {
      const made = await mira.call("POST", `/api/rooms/${room}/github`, { repository });
      assert.equal(made.status, 200, JSON.stringify(made.body));
    }
    const gone = (await mira.call("DELETE", `${ROOT}/installations/7`)).body;
    assert.deepEqual(gone, { removed: 2, keptOnGithub: false });
    const left = (await mira.call("GET", `/api/rooms/${design}/github`)).body.subscriptions;
    assert.deepEqual(
      left.map((x: any) => x.repository),
      ["mira/notes"],
    );
    assert.deepEqual((await mira.call("DELETE", `${ROOT}/installations/8`)).body, {
      removed: 1,
      keptOnGithub: true,
    });
    assert.equal((await mira.call("DELETE", `${ROOT}/installations/8`)).status, 404);
  });

  it("claims wait for an owner's confirm; owners remove links; reminders count the rest", async () => {
    await fresh();
    await s.control("PUT", "/_control/github", { configured: true, verified: true });
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    assert.equal((await tomas.call("PUT", "/api/me/github", { login: "no spaces" })).status, 400);
    await tomas.call("PUT", "/api/me/github", { login: "@Tomas-B" });
    let links = (await mira.call("GET", `${ROOT}/links`)).body.links;
    assert.deepEqual(
      links.map((l: any) => [l.login, l.status]),
      [["Tomas-B", "claimed"]],
    );
    assert.equal((await tomas.call("POST", `${ROOT}/links/tomas-b/confirm`, {})).status, 403);
    await mira.call("POST", `${ROOT}/links/tomas-b/confirm`, {});
    links = (await tomas.call("GET", `${ROOT}/links`)).body.links;
    assert.equal(links[0].status, "confirmed");
    assert.equal(links[0].confirmedBy, mira.memberId);

    // Nobody has signed in: both other people hear.
    assert.deepEqual((await mira.call("POST", `${ROOT}/remind`, {})).body, { sent: 2 });
    await mira.call("DELETE", `${ROOT}/links/Tomas-B`);
    assert.deepEqual((await mira.call("GET", `${ROOT}/links`)).body.links, []);
  });

  it("set up by hand: the key and secret the first time, then only the App ID", async () => {
    await fresh();
    const mira = await s.as(MIRA);
    const key = "-----BEGIN RSA PRIVATE KEY-----\nabc\n-----END RSA PRIVATE KEY-----";
    assert.equal((await mira.call("PUT", ROOT, { appId: 12 })).status, 400);
    assert.equal(
      (await mira.call("PUT", ROOT, { appId: 12, privateKey: "x", webhookSecret: "s" })).status,
      400,
    );
    assert.equal(
      (await mira.call("PUT", ROOT, { appId: 12, privateKey: key, webhookSecret: "s" })).status,
      200,
    );
    assert.equal((await mira.call("PUT", ROOT, { appId: 13 })).status, 200);
    let settings = (await mira.call("GET", ROOT)).body;
    assert.deepEqual([settings.configured, settings.appId, settings.verifiedAt], [true, 13, null]);
    await mira.call("POST", `${ROOT}/verify`, {});
    settings = (await mira.call("GET", ROOT)).body;
    assert.ok(settings.verifiedAt);

    await mira.call("PUT", ROOT, { clientSecret: "cs" });
    assert.equal((await mira.call("GET", ROOT)).body.signIn, true);
    await mira.call("PUT", ROOT, { clientId: null });
    assert.equal((await mira.call("GET", ROOT)).body.signIn, false);

    const bodies = (
      await s.control("GET", `/_control/recorded?prefix=${ROOT}&method=PUT`)
    ).calls.map((c: any) => c.body);
    assert.deepEqual(bodies[2], { appId: 12, privateKey: "(secret)", webhookSecret: "(secret)" });
    assert.deepEqual(bodies[4], { clientSecret: "(secret)" });
    assert.ok(!JSON.stringify(bodies).includes("BEGIN"));

    await mira.call("DELETE", ROOT);
    assert.equal((await mira.call("GET", ROOT)).body.configured, false);
  });
});
