// The workspace's feed sources: a URL (and for Jira and Bitbucket a secret) shown once, pasted
// secrets, tokens, events delivered or turned away, owners only, and no secret in the record.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("feed sources", () => {
  const s = freshStandin();
  const feeds = "/api/workspace/feeds";

  it("makes Jira's URL and secret once; later answers only their hint", async () => {
    const mira = await s.as(MIRA);
    assert.deepEqual((await mira.call("GET", feeds)).body, { sources: [] });
    const made = (await mira.call("POST", `${feeds}/jira/url`, {})).body;
    assert.match(made.webhookUrl, /\/api\/feed-hooks\/jira\/[0-9a-f]{32}$/);
    assert.match(made.signingSecret, /^[0-9a-f]{40}$/);
    assert.equal(made.urlHint, made.webhookUrl.slice(-4));
    assert.equal(made.secretFrom, "pellmora");
    assert.equal(made.ready, true);

    const [later] = (await mira.call("GET", feeds)).body.sources;
    assert.equal(later.webhookUrl, undefined);
    assert.equal(later.signingSecret, undefined);
    assert.ok(!JSON.stringify(later).includes(made.signingSecret));

    // Connecting again makes new ones.
    const again = (await mira.call("POST", `${feeds}/jira/url`, {})).body;
    assert.notEqual(again.webhookUrl, made.webhookUrl);
    assert.notEqual(again.signingSecret, made.signingSecret);
  });

  it("waits for Linear's pasted secret, and refuses a blank one", async () => {
    const mira = await s.as(MIRA);
    const made = (await mira.call("POST", `${feeds}/linear/url`, {})).body;
    assert.equal(made.signingSecret, undefined);
    assert.equal(made.ready, false);
    assert.equal((await mira.call("PUT", `${feeds}/linear`, { secret: "  " })).status, 400);
    const saved = (await mira.call("PUT", `${feeds}/linear`, { secret: " lin_wh_1 " })).body;
    assert.equal(saved.secretSet, true);
    assert.equal(saved.ready, true);
    const kept = await s.control("GET", "/_control/feeds");
    assert.equal(kept.sources[0].secret, "lin_wh_1");
  });

  it("turns an event into the last delivery, and a refused one into its reason", async () => {
    const mira = await s.as(MIRA);
    await mira.call("POST", `${feeds}/jira/url`, {});
    await s.control("POST", "/_control/feeds/deliver", { service: "jira", error: "Bad signature" });
    let [jira] = (await mira.call("GET", feeds)).body.sources;
    assert.equal(jira.lastError, "Bad signature");
    assert.equal(jira.lastDeliveryAt, null);
    await s.control("POST", "/_control/feeds/deliver", { service: "jira" });
    [jira] = (await mira.call("GET", feeds)).body.sources;
    assert.equal(jira.lastError, null);
    assert.ok(jira.lastDeliveryAt);
    await s.control("POST", "/_control/feeds/reachable", { reachable: false });
    [jira] = (await mira.call("GET", feeds)).body.sources;
    assert.equal(jira.reachable, false);
  });

  it("saves, removes and refuses tokens; Stripe has none", async () => {
    const mira = await s.as(MIRA);
    await mira.call("POST", `${feeds}/jira/url`, {});
    const cases: [unknown, number, boolean, string | null][] = [
      ["me@x.io:ATATT123456", 200, true, "3456"],
      ["   ", 400, true, "3456"],
      ["", 200, false, null],
    ];
    for (const [token, status, buttons, hint] of cases) {
      const answer = await mira.call("PUT", `${feeds}/jira`, { token });
      assert.equal(answer.status, status, JSON.stringify(token));
      const [jira] = (await mira.call("GET", feeds)).body.sources;
      assert.equal(jira.buttons, buttons);
      assert.equal(jira.tokenHint, hint);
    }
    await mira.call("POST", `${feeds}/stripe/url`, {});
    assert.equal((await mira.call("PUT", `${feeds}/stripe`, { token: "sk_1" })).status, 400);
  });

  it("lets only owners change a feed, and answers 409 before a URL is made", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    assert.equal((await mira.call("PUT", `${feeds}/vercel`, { enabled: false })).status, 409);
    assert.equal((await tomas.call("POST", `${feeds}/vercel/url`, {})).status, 403);
    assert.equal((await mira.call("POST", `${feeds}/nope/url`, {})).status, 404);
    await mira.call("POST", `${feeds}/vercel/url`, {});
    assert.equal((await tomas.call("GET", feeds)).body.sources.length, 1);
    const off = (await mira.call("PUT", `${feeds}/vercel`, { enabled: false })).body;
    assert.equal(off.enabled, false);
    const gone = (await mira.call("DELETE", `${feeds}/vercel`)).body;
    assert.equal(gone.ready, false);
    assert.equal(gone.urlHint, null);
    assert.deepEqual((await mira.call("GET", feeds)).body.sources, []);
  });

  it("signs people in to Bitbucket with a consumer, and uses a linked account", async () => {
    const mira = await s.as(MIRA);
    await mira.call("POST", `${feeds}/bitbucket/url`, {});
    const bitbucket = `${feeds}/bitbucket`;
    assert.equal(
      (await mira.call("PUT", bitbucket, { oauthKey: "k", oauthSecret: "" })).status,
      400,
    );
    let source = (await mira.call("PUT", bitbucket, { oauthKey: " k1 ", oauthSecret: "s1" })).body;
    assert.equal(source.signIn, true);
    assert.equal(source.oauthKey, "k1");
    assert.match(source.signInCallbackUrl, /^http:\/\/.+\/api\/bitbucket\/callback$/);
    source = (await mira.call("PUT", bitbucket, { oauthKey: null })).body;
    assert.equal(source.signIn, false);

    assert.equal((await mira.call("PUT", bitbucket, { relayAccount: "me" })).status, 409);
    await s.control("POST", "/_control/feeds/bitbucket-account", { email: MIRA, nickname: "mira" });
    source = (await mira.call("PUT", bitbucket, { relayAccount: "me" })).body;
    assert.equal(source.relayAccount, "mira");
    source = (await mira.call("PUT", bitbucket, { relayAccount: null })).body;
    assert.equal(source.relayAccount, null);
  });

  it("records secrets, tokens and the consumer secret as (secret), an empty token as sent", async () => {
    const mira = await s.as(MIRA);
    await mira.call("POST", `${feeds}/linear/url`, {});
    await mira.call("POST", `${feeds}/bitbucket/url`, {});
    await s.control("DELETE", "/_control/recorded");
    await mira.call("PUT", `${feeds}/linear`, { secret: "whsec" });
    await mira.call("PUT", `${feeds}/linear`, { token: "lin_api_x" });
    await mira.call("PUT", `${feeds}/linear`, { token: "" });
    await mira.call("PUT", `${feeds}/bitbucket`, { oauthKey: "k", oauthSecret: "cs" });
    const { calls } = await s.control("GET", `/_control/recorded?prefix=${feeds}`);
    assert.deepEqual(
      calls.map((c: { body: unknown }) => c.body),
      [
        { secret: "(secret)" },
        { token: "(secret)" },
        { token: "" },
        { oauthKey: "k", oauthSecret: "(secret)" },
      ],
    );
  });

  it("lists the rooms that follow the service", async () => {
    const mira = await s.as(MIRA);
    const { rooms } = await s.control("POST", "/_control/work-seed");
    await mira.call("POST", `${feeds}/linear/url`, {});
    await mira.call("POST", `/api/rooms/${rooms.general}/feeds`, {
      service: "linear",
      scope: "eng",
    });
    const [linear] = (await mira.call("GET", feeds)).body.sources;
    assert.deepEqual(linear.rooms, [{ roomId: rooms.general, roomName: "general", scope: "eng" }]);
  });

  it("links a member's Bitbucket account from the sign-in page, once", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const me = "/api/me/bitbucket";
    assert.deepEqual((await tomas.call("GET", me)).body, {
      account: null,
      signIn: false,
      actsAsSelf: false,
    });
    assert.equal((await tomas.call("POST", `${me}/sign-in`, { act: false })).status, 409);
    await mira.call("POST", `${feeds}/bitbucket/url`, {});
    await mira.call("PUT", `${feeds}/bitbucket`, { oauthKey: "k", oauthSecret: "cs" });

    const { url } = (await tomas.call("POST", `${me}/sign-in`, { act: true })).body;
    await s.control("DELETE", "/_control/recorded");
    assert.equal((await fetch(url)).status, 200);
    assert.equal((await fetch(url)).status, 404);
    const { calls } = await s.control("GET", "/_control/recorded?prefix=/api/bitbucket");
    assert.ok(calls.every((c: { path: string }) => c.path === "/api/bitbucket/sign-in/…"));
    let record = (await tomas.call("GET", me)).body;
    assert.equal(record.account.nickname.length > 0, true);
    assert.equal(record.actsAsSelf, true);

    await tomas.call("DELETE", `${me}/act`);
    record = (await tomas.call("GET", me)).body;
    assert.equal(record.actsAsSelf, false);
    await tomas.call("DELETE", me);
    assert.equal((await tomas.call("GET", me)).body.account, null);
  });
});
