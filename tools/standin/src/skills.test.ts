// The workspace's skills and commands: uploads and their versions, removal from the agents,
// one store behind /api/skills, an agent's tools and the / menu; owners' commands with their
// audiences and uses, and the workspace's catch-up agent beneath each person's own.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

const b64 = (text: string) => Buffer.from(text).toString("base64");
const skillMd = (name: string, description = "Writes notes") =>
  `---\nname: ${name}\ndescription: "${description}"\n---\nDo it well.\n`;
const upload = (files: Record<string, string>) => ({
  files: Object.entries(files).map(([path, text]) => ({ path, base64: b64(text) })),
});

const storage = () => control("PUT", "/_control/capabilities", { files: true });

describe("skills", () => {
  it("needs file storage and an owner", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const body = upload({ "SKILL.md": skillMd("notes") });
    assert.equal((await mira.call("POST", "/api/skills", body)).status, 409);
    await storage();
    assert.equal((await tomas.call("POST", "/api/skills", body)).status, 403);
    assert.equal((await tomas.call("DELETE", "/api/skills/release-notes")).status, 403);
    assert.deepEqual((await mira.call("POST", "/api/skills", body)).body, {
      name: "notes",
      version: 1,
    });
  });

  it("keeps the version for the same content, adds one for new, and undoes one", async () => {
    await storage();
    const mira = await as(MIRA);
    const first = upload({ "SKILL.md": skillMd("notes"), "scripts/run.sh": "echo 1" });
    await mira.call("POST", "/api/skills", first);
    // The same files in another order are the same content.
    const again = { files: [...first.files].reverse() };
    assert.deepEqual((await mira.call("POST", "/api/skills", again)).body.version, 1);
    const second = upload({ "SKILL.md": skillMd("notes", "Better notes"), "scripts/run.sh": "x" });
    assert.deepEqual((await mira.call("POST", "/api/skills", second)).body.version, 2);

    const listed = (await mira.call("GET", "/api/skills")).body.find(
      (s: any) => s.name === "notes",
    );
    assert.equal(listed.description, "Better notes");
    assert.equal(listed.versions, 2);
    assert.equal(listed.files, 2);
    assert.equal(listed.size, Buffer.byteLength(skillMd("notes", "Better notes")) + 1);
    assert.equal(listed.uploadedBy, mira.memberId);

    assert.equal((await mira.call("DELETE", "/api/skills/notes?version=2")).status, 200);
    const after = (await mira.call("GET", "/api/skills")).body.find((s: any) => s.name === "notes");
    assert.deepEqual([after.version, after.versions, after.description], [1, 1, "Writes notes"]);
    assert.equal((await mira.call("DELETE", "/api/skills/notes?version=7")).status, 404);
  });

  it("refuses what isn't a skill", async () => {
    await storage();
    const mira = await as(MIRA);
    const cases: [string, unknown][] = [
      ["no files", { files: [] }],
      ["no SKILL.md at the top", upload({ "docs/SKILL.md": skillMd("notes") })],
      ["no frontmatter", upload({ "SKILL.md": "# Notes" })],
      ["no description", upload({ "SKILL.md": "---\nname: notes\n---\n" })],
      ["a name with capitals", upload({ "SKILL.md": skillMd("Notes") })],
      ["a climbing path", upload({ "SKILL.md": skillMd("notes"), "../x": "a" })],
      ["an absolute path", upload({ "SKILL.md": skillMd("notes"), "/etc/x": "a" })],
      ["a drive letter", upload({ "SKILL.md": skillMd("notes"), "C:x": "a" })],
      ["a backslash", upload({ "SKILL.md": skillMd("notes"), "a\\b": "a" })],
      ["not Base64", { files: [{ path: "SKILL.md", base64: "%%%" }] }],
      [
        "201 files",
        upload(Object.fromEntries(Array.from({ length: 201 }, (_, i) => [`f${i}`, "x"]))),
      ],
      [
        "one byte past 5 MB",
        { files: [{ path: "SKILL.md", base64: Buffer.alloc(5_242_881).toString("base64") }] },
      ],
    ];
    for (const [what, body] of cases) {
      assert.equal((await mira.call("POST", "/api/skills", body)).status, 400, what);
    }
  });

  it("is one store for the list, an agent's tools and the / menu", async () => {
    await storage();
    const seed = await control("POST", "/_control/agents/admin-seed", {});
    const mira = await as(MIRA);
    await mira.call("POST", "/api/skills", upload({ "SKILL.md": skillMd("notes") }));
    const tools = `/api/agents/${seed.agentId}/tools`;
    const saved = await mira.call("PUT", tools, { skills: ["notes"] });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    const menu = async () =>
      (await mira.call("GET", "/api/commands")).body.skills.find((s: any) => s.name === "notes");
    assert.deepEqual((await menu()).agentIds, [seed.agentId]);

    await mira.call("DELETE", "/api/skills/notes");
    assert.equal(await menu(), undefined);
    assert.deepEqual((await mira.call("GET", tools)).body.skills, []);
    assert.equal((await mira.call("PUT", tools, { skills: ["notes"] })).status, 400);
  });
});

describe("workspace commands", () => {
  const fields = (agentId: string, extra: Record<string, unknown> = {}) => ({
    name: "/Deploy-Staging ",
    description: " Deploy a branch ",
    template: " Deploy {text} ",
    agentId,
    folder: "apps/api",
    requiresApproval: true,
    audience: "everyone",
    audienceMembers: [],
    audienceRooms: [],
    enabled: true,
    ...extra,
  });

  it("are written by owners, listed in the / menu for their audience, and note their uses", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const { commands } = (await mira.call("GET", "/api/workspace/commands")).body;
    const agentId = commands[0].agentId;
    assert.equal(
      (await tomas.call("POST", "/api/workspace/commands", fields(agentId))).status,
      403,
    );

    const made = await mira.call(
      "POST",
      "/api/workspace/commands",
      fields(agentId, { audience: "people", audienceMembers: [mira.memberId] }),
    );
    assert.equal(made.status, 200, JSON.stringify(made.body));
    assert.equal(made.body.name, "deploy-staging");
    assert.equal(made.body.template, "Deploy {text}");
    assert.equal(made.body.uses, 0);
    const again = await mira.call("POST", "/api/workspace/commands", fields(agentId));
    assert.equal(again.status, 409);
    assert.equal(again.body.error ?? again.body.message, "There's already a /deploy-staging.");

    const menuOf = async (who: typeof mira) =>
      (await who.call("GET", "/api/commands")).body.custom.map((c: any) => c.name);
    assert.ok((await menuOf(mira)).includes("deploy-staging"));
    assert.ok(!(await menuOf(tomas)).includes("deploy-staging"));

    const id = made.body.id;
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const used = await mira.call("POST", `/api/commands/custom/${id}`, {
      roomId: general.id,
      parentId: null,
      text: "main",
    });
    assert.equal(used.status, 200, JSON.stringify(used.body));
    const uses = (await mira.call("GET", `/api/workspace/commands/${id}/uses`)).body;
    assert.equal(uses.length, 1);
    assert.equal(uses[0].input, "main");
    assert.equal(uses[0].run.status, "approval");

    const off = await mira.call(
      "PUT",
      `/api/workspace/commands/${id}`,
      fields(agentId, { enabled: false }),
    );
    assert.equal(off.body.uses, 1);
    assert.ok(!(await menuOf(mira)).includes("deploy-staging"));
    assert.equal((await mira.call("DELETE", `/api/workspace/commands/${id}`)).status, 200);
    assert.equal((await mira.call("GET", `/api/workspace/commands/${id}/uses`)).status, 404);
  });

  it("refuse bad names, empty instructions and folders outside the agent's", async () => {
    const mira = await as(MIRA);
    const { commands } = (await mira.call("GET", "/api/workspace/commands")).body;
    const agentId = commands[0].agentId;
    for (const extra of [
      { name: "9lives" },
      { name: "a".repeat(33) },
      { template: "  " },
      { folder: "../etc" },
      { folder: "/etc" },
      { audience: "all" },
    ]) {
      const res = await mira.call("POST", "/api/workspace/commands", fields(agentId, extra));
      assert.equal(res.status, 400, JSON.stringify(extra));
    }
  });

  it("give /catchup the workspace's agent beneath each person's own", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const agents = (await mira.call("GET", "/api/workspace/commands")).body.commands.map(
      (c: any) => c.agentId,
    );
    const chosen = agents[0];
    assert.equal(
      (await tomas.call("PUT", "/api/workspace/commands/settings", { catchupAgentId: chosen }))
        .status,
      403,
    );
    await mira.call("PUT", "/api/workspace/commands/settings", { catchupAgentId: chosen });
    assert.equal((await mira.call("GET", "/api/workspace/commands")).body.catchupAgentId, chosen);
    assert.equal((await mira.call("GET", "/api/commands")).body.catchup.defaultAgentId, chosen);
    await mira.call("PUT", "/api/workspace/commands/settings", { catchupAgentId: null });
    assert.equal((await mira.call("GET", "/api/commands")).body.catchup.defaultAgentId, null);
  });
});
