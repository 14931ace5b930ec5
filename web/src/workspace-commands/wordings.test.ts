// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { WorkspaceCommand } from "../lib/api/commands";
import type { WorkspaceSkill } from "../agents/clients/tools";
import {
  audiencePhrase,
  commandDetail,
  formOf,
  saveBody,
  sizePhrase,
  skillDetail,
  uploadToast,
  type Names,
} from "./wordings";

const NOW = new Date(2026, 11, 17, 12);
const names: Names = {
  roomName: (id) => ({ r1: "eng", r2: "ops" })[id],
  firstName: (id) => ({ m1: "Mira", m2: "Tomás" })[id],
};

const command = (over: Partial<WorkspaceCommand> = {}): WorkspaceCommand => ({
  id: "c1",
  name: "deploy-staging",
  description: "Deploy a branch",
  template: "Deploy {text}",
  agentId: "a1",
  folder: "",
  requiresApproval: false,
  audience: "everyone",
  audienceMembers: [],
  audienceRooms: [],
  enabled: true,
  uses: 0,
  lastUsedAt: null,
  ...over,
});

describe("a command's row", () => {
  it.each([
    [{}, "everyone"],
    [{ audience: "rooms", audienceRooms: ["r1", "r2"] }, "members of #eng, #ops"],
    [{ audience: "rooms", audienceRooms: ["r9"] }, "members of chosen rooms"],
    [{ audience: "people", audienceMembers: ["m1", "m2", "m9"] }, "Mira, Tomás"],
    [{ audience: "people", audienceMembers: [] }, "nobody yet"],
  ] as [Partial<WorkspaceCommand>, string][])("%j reads %s", (over, phrase) => {
    expect(audiencePhrase(command(over), names)).toBe(phrase);
  });

  it("joins agent, folder, audience and uses", () => {
    expect(commandDetail(command(), "Ops", names, NOW)).toBe("Ops · everyone · 0 uses");
    const used = command({ folder: "apps/api", uses: 1, lastUsedAt: NOW.toISOString() });
    expect(commandDetail(used, "Ops", names, NOW)).toBe(
      "Ops · in apps/api · everyone · 1 use, last today",
    );
  });
});

describe("saving a command", () => {
  it("trims the texts and sends only the chosen audience's list", () => {
    const form = {
      ...formOf(null, "a1"),
      description: "  Deploy  ",
      template: "\nDo it {text}\n",
      folder: " apps/api ",
      audience: "rooms" as const,
      audienceMembers: ["m1"],
      audienceRooms: ["r1"],
    };
    expect(saveBody(form, "deploy")).toEqual({
      name: "deploy",
      description: "Deploy",
      template: "Do it {text}",
      agentId: "a1",
      folder: "apps/api",
      requiresApproval: false,
      enabled: true,
      audience: "rooms",
      audienceMembers: [],
      audienceRooms: ["r1"],
    });
  });

  it("starts a new one with the first agent, for everyone, on", () => {
    expect(formOf(null, "a7")).toMatchObject({
      agentId: "a7",
      audience: "everyone",
      enabled: true,
    });
  });
});

const skill = (over: Partial<WorkspaceSkill> = {}): WorkspaceSkill => ({
  name: "notes",
  description: "Notes",
  version: 1,
  versions: 1,
  files: 1,
  size: 10,
  uploadedBy: "m1",
  uploadedAt: NOW.toISOString(),
  ...over,
});

describe("a skill's row", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [5_242_880, "5.0 MB"],
  ])("%i bytes read %s", (bytes, phrase) => {
    expect(sizePhrase(bytes)).toBe(phrase);
  });

  it("names the versions only when there are several", () => {
    expect(skillDetail(skill(), "Mira", NOW)).toBe("v1 · 1 file · 10 B · Mira, today");
    expect(
      skillDetail(skill({ version: 3, versions: 3, files: 4, size: 14_200 }), "Mira", NOW),
    ).toBe("v3 (3 versions) · 4 files · 14 KB · Mira, today");
  });
});

describe("the toast after an upload", () => {
  const before = [skill({ name: "notes", version: 2 })];
  it.each([
    [{ name: "notes", version: 2 }, "notes hasn't changed since v2"],
    [{ name: "notes", version: 3 }, "notes is now v3. Agents with it get it on their next run."],
    [
      { name: "fresh", version: 1 },
      "fresh is in the workspace. Pick it for an agent in its Tools section.",
    ],
  ])("%j: %s", (answer, toast) => {
    expect(uploadToast(before, answer)).toBe(toast);
  });
});
