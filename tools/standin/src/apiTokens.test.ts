// API tokens: the secret answered once with the personal prefix, revoking, expiry, and the
// workspace's switch that only owners turn.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { API_TOKEN_PREFIX } from "./apiTokens.ts";
import { freshStandin } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const MINE = "/api/me/api-tokens";
const ALL = "/api/workspace/api-tokens";
const body = { name: "Laptop CLI", access: "write", areas: [], expiresAt: null };

describe("api tokens", () => {
  it("answers the secret once, with the prefix, and keeps only its hint", async () => {
    const tomas = await as(TOMAS);
    await control("DELETE", "/_control/recorded");
    const made = await tomas.call("POST", MINE, body, "w-atlas");
    assert.equal(made.status, 200, JSON.stringify(made.body));
    const { token, secret } = made.body;
    assert.ok(secret.startsWith(API_TOKEN_PREFIX) && secret.length > 20);
    assert.equal(token.hint, secret.slice(-4));
    assert.equal(token.state, "active");

    const listed = await tomas.call("GET", MINE, undefined, "w-atlas");
    assert.deepEqual(
      listed.body.tokens.map((t: any) => t.id),
      [token.id],
    );
    assert.equal(listed.body.enabled, true);
    const everything = JSON.stringify([
      listed.body,
      await control("GET", "/_control/api-tokens"),
      await control("GET", "/_control/recorded"),
    ]);
    assert.ok(!everything.includes(secret));

    // A secret sent back (pasted where it doesn't belong) is kept out of the record.
    await control("DELETE", "/_control/recorded");
    await tomas.call("POST", MINE, { ...body, name: secret }, "w-atlas");
    const { calls } = await control("GET", "/_control/recorded");
    assert.equal(calls[0].body.name, "(secret)");
    assert.equal(calls[0].body.access, "write");
  });

  it("refuses bad bodies, and marks revoked and expired tokens", async () => {
    const tomas = await as(TOMAS);
    for (const bad of [
      { ...body, name: " " },
      { ...body, name: "x".repeat(61) },
      { ...body, access: "owner" },
      { ...body, areas: ["rooms", "secrets"] },
      { ...body, expiresAt: new Date(Date.now() - 1000).toISOString() },
    ]) {
      assert.equal((await tomas.call("POST", MINE, bad, "w-atlas")).status, 400);
    }
    const a = (await tomas.call("POST", MINE, body, "w-atlas")).body.token;
    const b = (await tomas.call("POST", MINE, { ...body, name: "B" }, "w-atlas")).body.token;
    const revoked = await tomas.call("DELETE", `${MINE}/${a.id}`, undefined, "w-atlas");
    assert.equal(revoked.body.state, "revoked");
    assert.ok(revoked.body.revokedAt);
    await control("PUT", `/_control/api-tokens/${b.id}`, {
      expiresAt: new Date(Date.now() - 60_000).toISOString(),
    });
    const states = (await tomas.call("GET", MINE, undefined, "w-atlas")).body.tokens.map(
      (t: any) => [t.name, t.state],
    );
    assert.deepEqual(states.sort(), [
      ["B", "expired"],
      ["Laptop CLI", "revoked"],
    ]);
  });

  it("lets only owners see everyone's, turn tokens off and revoke anyone's", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const t = (await tomas.call("POST", MINE, body, "w-atlas")).body.token;
    assert.equal((await tomas.call("GET", ALL, undefined, "w-atlas")).status, 403);
    const off = { enabled: false };
    assert.equal((await tomas.call("PUT", `${ALL}/settings`, off, "w-atlas")).status, 403);
    // Another's token is not the viewer's own to revoke.
    assert.equal((await mira.call("DELETE", `${MINE}/${t.id}`, undefined, "w-atlas")).status, 404);

    const all = (await mira.call("GET", ALL, undefined, "w-atlas")).body;
    assert.deepEqual(
      all.tokens.map((x: any) => x.memberId),
      [t.memberId],
    );
    assert.equal((await mira.call("PUT", `${ALL}/settings`, off, "w-atlas")).body.enabled, false);
    const refused = await tomas.call("POST", MINE, body, "w-atlas");
    assert.equal(refused.status, 403);
    assert.equal((await tomas.call("GET", MINE, undefined, "w-atlas")).body.enabled, false);

    const gone = await mira.call("DELETE", `${ALL}/${t.id}`, undefined, "w-atlas");
    assert.equal(gone.body.state, "revoked");
    assert.notEqual(gone.body.revokedBy, t.memberId);
  });
});
