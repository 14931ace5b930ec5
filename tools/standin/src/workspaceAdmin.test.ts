// The workspace profile, its logo, member roles and removal as owners and members see them.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";

const { as, control, listen } = freshStandin();

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

describe("workspace profile", () => {
  it("takes a trimmed name and description from owners only, and leaves the invite code", async () => {
    const mira = await as("mira@example.com");
    const before = (await mira.call("GET", "/api/workspace")).body;
    const hears = await listen(mira);
    const saved = await mira.call("PATCH", "/api/workspace", {
      name: "  Atlas Labs ",
      description: " Ships things. ",
    });
    assert.equal(saved.status, 200);
    assert.equal(saved.body.name, "Atlas Labs");
    assert.equal(saved.body.description, "Ships things.");
    assert.equal(saved.body.inviteCode, before.inviteCode);
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "workspace.updated"));

    for (const [body, status] of [
      [{ name: "  " }, 400],
      [{ name: "x".repeat(81) }, 400],
      [{ description: "x".repeat(281) }, 400],
    ] as const) {
      assert.equal((await mira.call("PATCH", "/api/workspace", body)).status, status);
    }
    const tomas = await as("tomas@example.com");
    assert.equal((await tomas.call("PATCH", "/api/workspace", { name: "Mine" })).status, 403);
  });

  it("stores a logo only with file storage on, serves it and removes it", async () => {
    const mira = await as("mira@example.com");
    const form = () => {
      const f = new FormData();
      f.append("file", new Blob([PNG], { type: "image/png" }), "logo.png");
      return f;
    };
    assert.equal((await mira.send("/api/workspace/logo", form())).status, 400);
    await control("PUT", "/_control/capabilities", { files: true });
    const saved = await mira.send("/api/workspace/logo", form());
    assert.equal(saved.status, 200);
    const logo = await fetch(saved.body.logoUrl);
    assert.equal(logo.headers.get("content-type"), "image/png");
    assert.deepEqual(Buffer.from(await logo.arrayBuffer()), PNG);
    const removed = await mira.call("DELETE", "/api/workspace/logo");
    assert.equal(removed.body.logoUrl, null);
    assert.equal((await fetch(saved.body.logoUrl)).status, 404);
  });
});

describe("members", () => {
  it("changes roles, keeping at least one owner", async () => {
    const mira = await as("mira@example.com");
    const tomas = await as("tomas@example.com");
    assert.equal(
      (await tomas.call("PATCH", `/api/members/${mira.memberId}/role`, { role: "member" })).status,
      403,
    );
    assert.equal(
      (await mira.call("PATCH", `/api/members/${mira.memberId}/role`, { role: "member" })).status,
      400,
    );
    assert.equal(
      (await mira.call("PATCH", `/api/members/${tomas.memberId}/role`, { role: "admin" })).status,
      400,
    );
    const made = await mira.call("PATCH", `/api/members/${tomas.memberId}/role`, { role: "owner" });
    assert.equal(made.body.role, "owner");
    const back = await tomas.call("PATCH", `/api/members/${mira.memberId}/role`, {
      role: "member",
    });
    assert.equal(back.body.role, "member");
  });

  it("removes a person: their agents pause and wait, they lose the workspace", async () => {
    const mira = await as("mira@example.com");
    const tomas = await as("tomas@example.com");
    const hears = await listen(mira);
    assert.equal(
      (await mira.call("DELETE", `/api/workspace/members/${mira.memberId}`)).status,
      400,
    );
    assert.equal(
      (await tomas.call("DELETE", `/api/workspace/members/${mira.memberId}`)).status,
      403,
    );
    const removed = await mira.call("DELETE", `/api/workspace/members/${tomas.memberId}`);
    assert.deepEqual(removed.body, { agentsWaiting: 1 });
    await hears.settle();
    assert.ok(
      hears.events.some((e) => e.type === "member.removed" && e.memberId === tomas.memberId),
    );
    const members = (await mira.call("GET", "/api/members")).body as {
      id: string;
      displayName: string;
      agent?: { pausedAt: string | null };
    }[];
    assert.ok(members.find((m) => m.displayName === "Quill")?.agent?.pausedAt);
    assert.equal((await tomas.call("GET", "/api/workspace")).status, 403);
    assert.equal(
      (await mira.call("DELETE", `/api/workspace/members/${tomas.memberId}`)).status,
      404,
    );
  });
});
