// The seeded relays as the Relays page and the relay list read them, and pull requests'
// details: whole, cut, without patches, failing, and only for their own service.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { control, as } = freshStandin();

const FULL = "?understands=message-actions";

describe("seeded relays", () => {
  it("shows every state the Relays page and the relay list draw, and seeds again cleanly", async () => {
    await control("POST", "/_control/messages/showcase", {});
    const mira = await as("mira@example.com");
    const tomas = await as("tomas@example.com");
    const bots = (await mira.call("GET", `/api/workspace/bots${FULL}`)).body;
    const byId = new Map(bots.map((b: any) => [b.id, b]));
    const ledger: any = byId.get("relay-ledger");
    assert.deepEqual(
      [ledger.token.hint, ledger.signing, ledger.installs, ledger.installUrl.split("/").at(-1)],
      ["k3Qz", true, 1, "LedgerShare24"],
    );
    assert.deepEqual((byId.get("relay-polyglot") as any).source, {
      workspaceName: "Birch Studio",
      wants: ["people"],
    });
    assert.equal((byId.get("relay-pulse") as any).webhooks[0].name, "Grafana alerts");

    const activity = (await mira.call("GET", "/api/workspace/bots/relay-ledger/activity")).body;
    assert.equal(activity.length, 7, "the entry older than 30 days is left out");
    assert.deepEqual(
      activity.map((a: any) => a.at),
      activity
        .map((a: any) => a.at)
        .sort()
        .reverse(),
    );

    const list = (await mira.call("GET", "/api/relays")).body;
    const dms = Object.fromEntries(list.map((r: any) => [r.id, [r.takesDms, r.fromWorkspace]]));
    assert.deepEqual(
      [dms["relay-ledger"], dms["relay-github"], dms["relay-pulse"], dms["relay-polyglot"]],
      [
        [true, null],
        [false, null],
        [false, null],
        [true, "Birch Studio"],
      ],
    );

    const birch = (await tomas.call("GET", `/api/workspace/bots${FULL}`, undefined, "w-birch"))
      .body;
    const installed = birch.find((b: any) => b.id === "relay-ledger-birch");
    assert.deepEqual(installed.source, {
      workspaceName: "Atlas",
      wants: ["commands", "message-actions"],
    });

    // A deleted seeded relay comes back with the next showcase, as it was.
    await mira.call("DELETE", "/api/workspace/bots/relay-ledger");
    const again = await control("POST", "/_control/messages/showcase", {});
    const back = (await mira.call("GET", `/api/workspace/bots${FULL}`)).body;
    assert.equal(back.filter((b: any) => b.name === "Ledger").length, 1);
    assert.equal(back.find((b: any) => b.id === "relay-ledger").installs, 1);
    // Every top-level message of the room fits in the first page the client reads.
    const first = (await mira.call("GET", `/api/rooms/${again.roomId}/messages`)).body;
    assert.ok(first.some((m: any) => m.id === again.ids.githubPull));
  });
});

describe("pull request details", () => {
  it("answers each pull request's files, cut, without patches or failing as asked", async () => {
    const { ids } = await control("POST", "/_control/messages/showcase", {});
    const mira = await as("mira@example.com");
    const pull = (id: string, service = "github") =>
      mira.call("GET", `/api/messages/${id}/${service}/pull`);

    const whole = (await pull(ids.githubPull)).body;
    assert.equal(whole.truncated, false);
    assert.match(whole.description, /try three times/);
    assert.deepEqual(
      whole.files.map((f: any) => [f.filename, typeof f.patch]),
      [
        ["src/uploads/retry.ts", "string"],
        ["src/uploads/uploader.ts", "string"],
        ["src/uploads/retry.test.ts", "string"],
        ["docs/uploads.md", "string"],
        ["docs/retry-timeline.png", "undefined"],
      ],
    );
    const many = (await pull(ids.githubPullMany)).body;
    assert.equal(many.files.length, 12);
    assert.ok(
      many.files.every(
        (f: any) => f.patch === undefined && f.blob_url.startsWith("https://github.com/"),
      ),
    );
    assert.equal((await pull(ids.bitbucketPull, "bitbucket")).body.files.length, 2);

    // Only the service's own messages, with its feature.
    const refused: [string, string, number][] = [
      [ids.githubPull, "bitbucket", 404],
      [ids.bitbucketPull, "github", 404],
      [ids.githubPush, "github", 404],
      ["msg-none", "github", 404],
    ];
    for (const [id, service, status] of refused) {
      assert.equal((await pull(id, service)).status, status, `${id} on ${service}`);
    }
    await control("PUT", "/_control/features", { disable: ["github-pull-details"] });
    assert.equal((await pull(ids.githubPull)).status, 403);
    await control("PUT", "/_control/features", { enable: ["github-pull-details"] });

    await control("PUT", "/_control/relays/pull", { messageId: ids.githubPull, truncated: true });
    const cut = (await pull(ids.githubPull)).body;
    assert.deepEqual([cut.truncated, cut.files.length], [true, 3]);
    await control("PUT", "/_control/relays/pull", {
      messageId: ids.githubPull,
      error: "GitHub answered 502.",
    });
    const failed = await pull(ids.githubPull);
    assert.deepEqual([failed.status, failed.body.error], [502, "GitHub answered 502."]);
    await control("PUT", "/_control/relays/pull", { messageId: ids.githubPull, error: null });
    assert.equal((await pull(ids.githubPull)).status, 200);
  });
});

describe("a big pull request", () => {
  it("spreads the diff lines over its files, on the card and in its details", async () => {
    const { roomId, messageId } = await control("POST", "/_control/relays/big-pull", {
      files: 7,
      lines: 100,
    });
    const mira = await as("mira@example.com");
    const message = (await mira.call("GET", `/api/rooms/${roomId}/messages`)).body.find(
      (m: any) => m.id === messageId,
    );
    const [event, ...diffs] = message.blocks;
    assert.equal(event.files.length, 7);
    assert.equal(diffs.length, 7);
    const counted = diffs.reduce((n: number, d: any) => n + d.diff.split("\n").length, 0);
    assert.equal(counted, 100);
    const details = (await mira.call("GET", `/api/messages/${messageId}/github/pull`)).body;
    assert.deepEqual(
      details.files.map((f: any) => f.filename),
      event.files.map((f: any) => f.path),
    );
  });
});
