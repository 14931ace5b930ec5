// @vitest-environment node
import { accessSummary, askNotification, commandLabel, settledLine } from "./phrases";
import type { OwnerAccess, OwnerAsk } from "./types";

const NAMES: Record<string, string> = {
  "m-mira": "Mira Okafor",
  "m-tomas": "Tomás Berg",
  "m-scout": "Scout",
};
const nameOf = (id: string | null | undefined) => (id ? NAMES[id] : undefined);
const NOW = new Date(2026, 9, 14, 15, 20);

const access = (fields: Partial<OwnerAccess>): OwnerAccess => ({
  folders: [],
  commands: [],
  web: [],
  ...fields,
});

const ask = (fields: Partial<OwnerAsk> = {}): OwnerAsk => ({
  id: "oa-1",
  kind: "owner",
  agentId: "m-scout",
  requesterId: "m-tomas",
  targetId: "m-mira",
  status: "open",
  canDecide: true,
  ...fields,
});

describe("the access summary", () => {
  it.each([
    [access({ folders: [{ path: "src/app", edit: true }] }), "edit access to src/app"],
    [access({ folders: [{ path: "docs", edit: false }] }), "read access to docs"],
    [access({ commands: ["Bash(npm test)"] }), "npm test"],
    [access({ commands: ["Bash(npm run lint:*)"] }), "npm run lint"],
    [access({ commands: ["WebFetch(domain:example.com)"] }), "WebFetch(domain:example.com)"],
    [access({ commands: ["Bash()"] }), "Bash()"],
    [access({ web: ["example.com", "docs.example.com"] }), "example.com and docs.example.com"],
    [
      access({
        folders: [{ path: "src", edit: true }],
        commands: ["Bash(make:*)"],
        web: ["example.com"],
      }),
      "edit access to src, make and example.com",
    ],
    [access({}), ""],
  ])("%j reads %j", (value, text) => {
    expect(accessSummary(value)).toBe(text);
  });

  it("keeps a command's own colons when it isn't the trailing wildcard", () => {
    expect(commandLabel("Bash(docker run -p 80:80)")).toBe("docker run -p 80:80");
  });
});

describe("the new-ask notification", () => {
  it("names the requester and agent for an access ask, and sends the viewer to Activity", () => {
    const item = askNotification(
      ask({ access: access({ folders: [{ path: "src", edit: false }] }) }),
      nameOf,
    );
    expect(item).toEqual({
      kind: "needsYou",
      title: "Tomás Berg asks Scout for access",
      body: "read access to src · Answer in Pellmora › Activity.",
      target: { kind: "approvals" },
    });
  });

  it("speaks for the agent when it asks a teammate, with the question's first 160 characters", () => {
    const question = `${"é".repeat(150)}${"x".repeat(40)}`;
    const item = askNotification(ask({ kind: "question", question }), nameOf);
    expect(item.title).toBe("Scout, for Tomás Berg, asks you");
    expect(item.body).toBe(`${"é".repeat(150)}${"x".repeat(10)} · Answer in Pellmora › Activity.`);
  });

  it("reads unknown people plainly", () => {
    expect(askNotification(ask({ requesterId: "m-gone", agentId: "m-gone" }), nameOf).title).toBe(
      "Someone asks An agent for access",
    );
  });
});

describe("the settled line", () => {
  const decided = { decidedBy: "m-mira", decidedAt: new Date(2026, 9, 14, 9, 5).toISOString() };
  const asked = access({ folders: [{ path: "src", edit: true }], web: ["example.com"] });
  it.each<[string, Partial<OwnerAsk>, string]>([
    [
      "allowed, with what was granted",
      { status: "allowed", access: asked, granted: access({ web: ["example.com"] }), ...decided },
      "Mira allowed example.com · 9:05 AM",
    ],
    [
      "allowed, without a granted list",
      { status: "allowed", access: asked, ...decided },
      "Mira allowed edit access to src and example.com · 9:05 AM",
    ],
    ["answered", { status: "answered", ...decided }, "Mira answered · 9:05 AM"],
    [
      "declined with a reason",
      { status: "declined", reason: "Not on prod", ...decided },
      "Mira declined: Not on prod · 9:05 AM",
    ],
    ["declined with no time", { status: "declined", decidedBy: "m-mira" }, "Mira declined"],
    ["cancelled", { status: "cancelled" }, "Cancelled"],
    ["still open", { status: "open" }, "Waiting"],
    ["waiting for the requester", { status: "pending_confirm" }, "Waiting"],
  ])("%s", (_, fields, text) => {
    expect(settledLine(ask(fields), nameOf, NOW)).toBe(text);
  });
});
