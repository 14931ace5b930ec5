// A member's own accounts: signing in hands back a one-time page that links the account when
// loaded; acting, unlinking, the workspace's switch and the control hook.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("connected accounts", () => {
  const s = freshStandin();

  it("links Bitbucket when the sign-in page loads, once, then acts and unlinks", async () => {
    const tomas = await s.as(TOMAS);
    let me = (await tomas.call("GET", "/api/me/bitbucket")).body;
    assert.deepEqual(me, { account: null, signIn: true, actsAsSelf: false });

    const { url } = (await tomas.call("POST", "/api/me/bitbucket/sign-in", { act: false })).body;
    assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/api\/accounts\/sign-in\/[\w-]+$/);
    const page = await fetch(url);
    assert.equal(page.status, 200);
    assert.match(await page.text(), /Bitbucket connected/);
    assert.equal((await fetch(url)).status, 404, "a used address links nothing");

    me = (await tomas.call("GET", "/api/me/bitbucket")).body;
    assert.deepEqual(me.account, { nickname: "tomas-berg" });
    assert.equal(me.actsAsSelf, false);

    await fetch((await tomas.call("POST", "/api/me/bitbucket/sign-in", { act: true })).body.url);
    assert.equal((await tomas.call("GET", "/api/me/bitbucket")).body.actsAsSelf, true);
    await tomas.call("DELETE", "/api/me/bitbucket/act");
    assert.equal((await tomas.call("GET", "/api/me/bitbucket")).body.actsAsSelf, false);
    await tomas.call("DELETE", "/api/me/bitbucket");
    assert.equal((await tomas.call("GET", "/api/me/bitbucket")).body.account, null);

    // Another member's record stays their own.
    const mira = await s.as(MIRA);
    assert.equal((await mira.call("GET", "/api/me/bitbucket")).body.account, null);
  });

  it("connects GitHub identify-only or acting, and keeps the token out of the record", async () => {
    const tomas = await s.as(TOMAS);
    const signIn = async (body: object) =>
      fetch((await tomas.call("POST", "/api/me/github/sign-in", body)).body.url);
    await signIn({ act: false, identifyOnly: true });
    let links = (await tomas.call("GET", "/api/workspace/github/links")).body.links;
    assert.equal(links.length, 1);
    assert.equal(links[0].login, "tomas-berg");
    assert.equal(links[0].memberId, tomas.memberId);
    assert.ok(links[0].signedInAt);
    assert.equal(links[0].actsAsSelf, false);

    await signIn({ act: true });
    links = (await tomas.call("GET", "/api/workspace/github/links")).body.links;
    assert.equal(links.length, 1);
    assert.equal(links[0].actsAsSelf, true);

    await tomas.call("DELETE", "/api/me/github/act");
    links = (await tomas.call("GET", "/api/workspace/github/links")).body.links;
    assert.equal(links[0].actsAsSelf, false);
    await tomas.call("DELETE", "/api/me/github");
    assert.deepEqual((await tomas.call("GET", "/api/workspace/github/links")).body.links, []);

    const { calls } = await s.control("GET", "/_control/recorded");
    const paths = (calls as { path: string }[]).map((c) => c.path);
    assert.ok(paths.includes("/api/accounts/sign-in/(secret)"));
    assert.ok(!paths.some((p) => /sign-in\/[\w-]{10,}/.test(p)));
  });

  it("refuses signing in while the workspace hasn't turned it on", async () => {
    const tomas = await s.as(TOMAS);
    await s.control("PUT", "/_control/accounts", { bitbucketSignIn: false, githubSignIn: false });
    assert.equal((await tomas.call("GET", "/api/me/bitbucket")).body.signIn, false);
    for (const path of ["/api/me/bitbucket/sign-in", "/api/me/github/sign-in"]) {
      const answer = await tomas.call("POST", path, { act: false });
      assert.equal(answer.status, 409, path);
    }
    assert.equal((await tomas.call("GET", "/api/workspace/github")).body.signIn, false);
  });

  it("the control hook links an account as a finished sign-in would", async () => {
    const tomas = await s.as(TOMAS);
    await s.control("POST", "/_control/accounts/link", { service: "bitbucket", email: TOMAS });
    assert.deepEqual((await tomas.call("GET", "/api/me/bitbucket")).body.account, {
      nickname: "tomas-berg",
    });
    await s.control("POST", "/_control/accounts/link", {
      service: "github",
      email: TOMAS,
      login: "tberg",
      signedIn: false,
    });
    const [link] = (await tomas.call("GET", "/api/workspace/github/links")).body.links;
    assert.equal(link.login, "tberg");
    assert.equal(link.signedInAt, null);
  });

  it("answers 404 without the feature, as an older server", async () => {
    const tomas = await s.as(TOMAS);
    await s.control("PUT", "/_control/features", { disable: ["bitbucket", "github"] });
    assert.equal((await tomas.call("GET", "/api/me/bitbucket")).status, 404);
    assert.equal((await tomas.call("POST", "/api/me/github/sign-in", {})).status, 404);
  });
});
