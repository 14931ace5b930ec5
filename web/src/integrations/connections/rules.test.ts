// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  connectionIcon,
  connectionStatus,
  connectionTarget,
  kindChip,
  sectionEntries,
  statusTone,
  webAddress,
} from "./rules";
import { GITHUB, GITHUB_APP, LINEAR, SENTRY, makeConnection } from "./testing";
import type { Template } from "./types";

const NOTION: Template = { id: "notion", label: "Notion", description: "", transport: "http" };
const BITBUCKET: Template = {
  id: "bitbucket",
  label: "Bitbucket",
  description: "",
  transport: "http",
};

function keys(
  templates: Template[],
  feeds: boolean,
  connections = [makeConnection()],
  canManage = true,
) {
  const { integrations, own } = sectionEntries({
    overview: { templates, connections, canManage },
    feeds,
  });
  return {
    integrations: integrations.map((e) => `${e.kind} ${e.key}`),
    own: own.map((e) => e.key),
  };
}

const feeds = (...services: string[]) => services.map((s) => `feed t:${s}`);

describe("section entries", () => {
  it("keeps the server's order, hides github-app, and puts Bitbucket's feed after GitHub", () => {
    expect(keys([NOTION, GITHUB_APP, GITHUB, LINEAR, SENTRY], true).integrations).toEqual([
      "template t:notion",
      "github t:github",
      ...feeds("bitbucket", "linear", "sentry", "pagerduty", "vercel", "jira", "stripe"),
    ]);
  });

  it.each([
    [
      "without feeds, a feed service's template is an ordinary one",
      [GITHUB, LINEAR],
      false,
      ["github t:github", "template t:linear"],
    ],
    [
      "a Bitbucket template keeps its own place",
      [GITHUB, BITBUCKET],
      true,
      [
        "github t:github",
        ...feeds("bitbucket", "linear", "sentry", "pagerduty", "vercel", "jira", "stripe"),
      ],
    ],
    [
      "without GitHub, Bitbucket comes last with the other feeds",
      [NOTION],
      true,
      [
        "template t:notion",
        ...feeds("linear", "sentry", "pagerduty", "vercel", "jira", "stripe", "bitbucket"),
      ],
    ],
  ])("%s", (_name, templates, feedsOn, expected) => {
    expect(keys(templates, feedsOn).integrations).toEqual(expected);
  });

  it("lists under 'Your own' the connections without a known template, then the new forms for managers", () => {
    const connections = [
      makeConnection({ id: "own" }),
      makeConnection({ id: "lin", template: "linear" }),
      makeConnection({ id: "gone", template: "retired" }),
      makeConnection({ id: "app", template: "github-app" }),
    ];
    expect(keys([LINEAR, GITHUB_APP], false, connections).own).toEqual([
      "c:own",
      "c:gone",
      // Without the GitHub entry, the app's tools have nowhere else to show.
      "c:app",
      "new:mcp",
      "new:api",
    ]);
    expect(keys([LINEAR, GITHUB, GITHUB_APP], false, connections, false).own).toEqual([
      "c:own",
      "c:gone",
    ]);
  });
});

describe("connectionStatus", () => {
  it.each([
    [[], "Not connected"],
    [[true], "Connected"],
    [[true, false], "Connected"],
    [[true, true, false], "2 connected"],
    [[false, false], "Off"],
  ])("%j reads %s", (enabled, status) => {
    expect(connectionStatus(enabled.map((on) => ({ enabled: on })))).toBe(status);
  });
});

it.each([
  ["Connected", "ok"],
  ["3 connected", "ok"],
  ["Not connected", "neutral"],
  ["Off", "neutral"],
  ["Waiting for first event", "warning"],
  ["Last event turned away", "danger"],
])("the status %s is drawn %s", (status, tone) => {
  expect(statusTone(status)).toBe(tone);
});

describe("connectionIcon", () => {
  it.each([
    [{ template: "github" }, "github"],
    [{ template: "github-app" }, "github"],
    [{ template: "google-drive" }, "google-drive"],
    [{ template: "filesystem", transport: "stdio" as const }, "folder"],
    [{ template: "custom", url: "https://api.githubcopilot.com/mcp/" }, "github"],
    [
      { kind: "mcp" as const, transport: "http" as const, url: "https://enterprise.github.com/x" },
      "github",
    ],
    [
      { kind: "mcp" as const, transport: "http" as const, url: "https://github.com.evil.io/" },
      "server",
    ],
    [{ kind: "api" as const, transport: "http" as const, url: "https://api.example.com" }, "globe"],
    [{ kind: "mcp" as const, transport: "stdio" as const }, "terminal"],
    [{ kind: "mcp" as const, transport: "sse" as const, url: "not a url" }, "server"],
  ])("%j is drawn as %s", (c, icon) => {
    expect(connectionIcon(c)).toBe(icon);
  });
});

describe("chips and targets", () => {
  it.each([
    [{ kind: "api" as const, transport: "http" as const }, "API"],
    [{ kind: "mcp" as const, transport: "stdio" as const }, "MCP · command"],
    [{ kind: "mcp" as const, transport: "sse" as const }, "MCP · SSE"],
    [{ kind: "mcp" as const, transport: "http" as const }, "MCP · URL"],
  ])("%j is %s", (c, chip) => {
    expect(kindChip(c)).toBe(chip);
  });

  it("a command's target is its command line, a URL's the URL", () => {
    expect(connectionTarget(makeConnection())).toBe("npx -y @acme/linear-mcp@1.0.0");
    expect(
      connectionTarget(makeConnection({ transport: "http", url: "https://m.example/mcp" })),
    ).toBe("https://m.example/mcp");
  });
});

describe("webAddress", () => {
  it.each([
    ["https://linear.app/docs/mcp", "https://linear.app/docs/mcp"],
    ["HTTP://example.com", "http://example.com/"],
    ["mailto:someone@example.com", null],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["/relative", null],
    [undefined, null],
  ])("%s opens as %s", (url, expected) => {
    expect(webAddress(url)).toBe(expected);
  });
});
