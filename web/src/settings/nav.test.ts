// @vitest-environment node
import {
  activeKey,
  buildEntries,
  entryFor,
  groupEntries,
  mergeEntries,
  type SettingsTarget,
} from "./nav";
import { navInput } from "./testing";

const keys = (entries: { key: string }[]) => entries.map((e) => e.key);
const none = () => null;

describe("navigation entries", () => {
  it("builds the account parts, then the workspace sections with agents and computers after invitations", () => {
    const entries = buildEntries(navInput());
    expect(keys(entries).slice(0, 13)).toEqual([
      "profile",
      "account:you",
      "account:notifications",
      "account:appearance",
      "account:messages",
      "account:accessibility",
      "account:ai",
      "account:device",
      "account:usage",
      "workspace:overview",
      "workspace:members",
      "workspace:invitations",
      "agents",
    ]);
    expect(keys(entries)[13]).toBe("computers");
    expect(entries.find((e) => e.key === "computers")).toMatchObject({ meta: "1/3", tone: "on" });
    expect(entries.find((e) => e.key === "agents")).toMatchObject({ meta: "2", tone: "count" });
    expect(entries.find((e) => e.key === "workspace:members")).toMatchObject({ meta: "4" });
    expect(entries.find((e) => e.key === "workspace:email")).toMatchObject({
      meta: "Off",
      tone: "off",
    });
  });

  it("leaves out sections whose feature or role is missing", () => {
    const bare = keys(buildEntries(navInput({ features: [], isOwner: false })));
    for (const gone of ["account:usage", "workspace:memory", "workspace:bots", "workspace:usage"]) {
      expect(bare).not.toContain(gone);
    }
    const member = keys(buildEntries(navInput({ isOwner: false })));
    expect(member).not.toContain("workspace:usage");
    expect(member).not.toContain("workspace:bots");
    expect(
      keys(buildEntries(navInput({ isOwner: false, features: ["bots", "relay-dms"] }))),
    ).toContain("workspace:bots");
    expect(
      buildEntries(navInput({ computersOnline: 0 })).find((e) => e.key === "computers"),
    ).toMatchObject({ meta: "0/3", tone: "off" });
  });

  it("groups in order, the workspace group titled with its name", () => {
    const groups = groupEntries(mergeEntries(buildEntries(navInput())), "Atlas");
    expect(groups.map((g) => [g.id, g.title])).toEqual([
      ["you", "Your account"],
      ["workspace", "Atlas"],
      ["services", "Services"],
      ["extend", "Extend"],
      ["oversight", "Oversight"],
    ]);
    const of = (id: string) => keys(groups.find((g) => g.id === id)!.entries);
    expect(of("services")).toEqual([
      "workspace:storage",
      "workspace:transcription",
      "workspace:voice",
    ]);
    expect(of("oversight")).toEqual(["workspace:usage", "workspace:links", "workspace:audit"]);
    expect(of("extend")).toContain("workspace:emoji");
  });
});

describe("merged pairs", () => {
  it("shows both halves under the first entry's merged label and drops an on/off meta", () => {
    const shown = mergeEntries(buildEntries(navInput()));
    const labels = Object.fromEntries(shown.map((e) => [e.key, [e.label, e.second, e.meta]]));
    expect(labels["profile"]).toEqual(["Profile & account", "account:you", undefined]);
    expect(labels["account:appearance"]).toEqual(["Appearance", "account:messages", undefined]);
    expect(labels["account:ai"]).toEqual(["AI tools & usage", "account:usage", undefined]);
    expect(labels["workspace:members"]).toEqual([
      "Members & invites",
      "workspace:invitations",
      "4",
    ]);
    expect(labels["workspace:storage"]).toEqual(["Storage & email", "workspace:email", undefined]);
    expect(labels["workspace:voice"]).toEqual(["Calls & huddles", "workspace:huddles", undefined]);
    expect(labels["workspace:skills"]).toEqual([
      "Skills & commands",
      "workspace:commands",
      undefined,
    ]);
    expect(labels["workspace:connections"]).toEqual([
      "Connections & Relays",
      "workspace:bots",
      undefined,
    ]);
    for (const second of ["account:you", "workspace:email", "workspace:bots"]) {
      expect(keys(shown)).not.toContain(second);
    }
  });

  it("keeps a lone half under its own label", () => {
    const shown = mergeEntries(buildEntries(navInput({ features: ["voice"], isOwner: false })));
    const ai = shown.find((e) => e.key === "account:ai")!;
    expect([ai.label, ai.second]).toEqual(["AI tools and tokens", undefined]);
    expect(shown.find((e) => e.key === "workspace:voice")).toMatchObject({
      label: "Voice calls",
      meta: "On",
    });
    expect(shown.find((e) => e.key === "workspace:connections")).toBeUndefined();
  });

  it("finds the merged entry that holds a second part", () => {
    const shown = mergeEntries(buildEntries(navInput()));
    expect(entryFor("workspace:invitations", shown)?.key).toBe("workspace:members");
    expect(entryFor("agents", shown)?.key).toBe("agents");
  });
});

describe("the active key", () => {
  const entries = buildEntries(navInput());
  it.each<[string, SettingsTarget, string | null, string]>([
    ["an account part", { tab: "account", accountPart: "device" }, null, "account:device"],
    ["the AI tools section", { tab: "account", accountSection: "ai-tools" }, null, "account:ai"],
    ["the stored account part", { tab: "account" }, "notifications", "account:notifications"],
    ["a stored part that is gone", { tab: "account" }, "billing", "account:you"],
    [
      "a workspace section",
      { tab: "workspace", workspaceSection: "emoji" },
      null,
      "workspace:emoji",
    ],
    [
      "GitHub as connections",
      { tab: "workspace", workspaceSection: "github" },
      null,
      "workspace:connections",
    ],
    [
      "a feed as connections",
      { tab: "workspace", workspaceSection: "sentry" },
      null,
      "workspace:connections",
    ],
    ["the stored workspace section", { tab: "workspace" }, "audit", "workspace:audit"],
    ["the first workspace section", { tab: "workspace" }, null, "workspace:overview"],
    ["the agents tab", { tab: "agents", agentId: "a-1" }, null, "agents"],
    ["the profile", { tab: "profile" }, "device", "profile"],
  ])("opens %s", (_name, target, stored, key) => {
    expect(activeKey(target, entries, () => stored)).toBe(key);
  });

  it("falls back to the first part when the asked-for one does not exist", () => {
    const bare = buildEntries(navInput({ features: [] }));
    expect(activeKey({ tab: "account", accountPart: "usage" }, bare, none)).toBe("account:you");
    expect(activeKey({ tab: "workspace", workspaceSection: "memory" }, bare, none)).toBe(
      "workspace:overview",
    );
  });
});
