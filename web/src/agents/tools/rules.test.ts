// @vitest-environment node
import type { ToolInfo } from "../clients/tools";
import {
  NEW_SERVER,
  changeCount,
  overridesOf,
  requirementLines,
  serverBody,
  serverForm,
  toolState,
  toolStates,
  type RequirementContext,
  type ServerForm,
} from "./rules";

const tool = (id: string, fields: Partial<ToolInfo> = {}): ToolInfo => ({
  id,
  label: id,
  description: "",
  group: "g",
  defaultOn: true,
  defaultNote: null,
  requires: [],
  ownerOnly: false,
  ...fields,
});

const SEARCH = tool("search_messages", { defaultNote: "Search before asking." });
const FILES = tool("files", { defaultOn: false });
const VIEW = tool("view_page", { group: "web" });
const TOOLS = [SEARCH, FILES, VIEW];

describe("toolState", () => {
  it.each([
    ["no override", SEARCH, undefined, { enabled: true, note: "Search before asking." }],
    [
      "off by override",
      SEARCH,
      { enabled: false },
      { enabled: false, note: "Search before asking." },
    ],
    [
      "note by override",
      SEARCH,
      { note: "Only in #eng." },
      { enabled: true, note: "Only in #eng." },
    ],
    ["an empty note override wins", SEARCH, { note: "" }, { enabled: true, note: "" }],
    ["off by default, no note", FILES, {}, { enabled: false, note: "" }],
    ["on by override", FILES, { enabled: true }, { enabled: true, note: "" }],
  ])("%s", (_name, info, override, expected) => {
    expect(toolState(info, override)).toMatchObject(expected);
  });
});

describe("overridesOf", () => {
  const sent = (changes: Record<string, object>) => {
    const states = toolStates(TOOLS, {});
    for (const [id, change] of Object.entries(changes)) Object.assign(states[id]!, change);
    return overridesOf(TOOLS, states);
  };

  it.each([
    ["nothing changed sends nothing", {}, {}],
    [
      "switching off",
      { search_messages: { enabled: false } },
      { search_messages: { enabled: false } },
    ],
    [
      "switching on what is off by default",
      { files: { enabled: true } },
      { files: { enabled: true } },
    ],
    [
      "a note is trimmed",
      { files: { note: "  Keep it short.  " } },
      { files: { note: "Keep it short." } },
    ],
    [
      "the default note with spaces around is no change",
      { search_messages: { note: " Search before asking.\n" } },
      {},
    ],
    ["blanks where there is no default note are no note", { files: { note: "   " } }, {}],
    [
      "emptying a default note sends an empty note",
      { search_messages: { note: "" } },
      { search_messages: { note: "" } },
    ],
    [
      "local network while view_page is on",
      { view_page: { localNetwork: true } },
      { view_page: { localNetwork: true } },
    ],
    [
      "no local network once view_page is off",
      { view_page: { localNetwork: true, enabled: false } },
      { view_page: { enabled: false } },
    ],
    ["localNetwork is only for view_page", { search_messages: { localNetwork: true } }, {}],
  ])("%s", (_name, changes, expected) => {
    expect(sent(changes)).toEqual(expected);
  });
});

describe("changeCount", () => {
  const saved = { tools: { search_messages: { enabled: false } }, skills: ["pdf", "slides"] };
  const states = (changes: Record<string, object> = {}) => {
    const out = toolStates(TOOLS, saved.tools);
    for (const [id, change] of Object.entries(changes)) Object.assign(out[id]!, change);
    return out;
  };

  it.each([
    ["the saved state", {}, ["pdf", "slides"], 0],
    ["skills in another order", {}, ["slides", "pdf"], 0],
    ["one tool back to its default", { search_messages: { enabled: true } }, ["pdf", "slides"], 1],
    [
      "two tools",
      { files: { enabled: true }, view_page: { note: "Local docs only." } },
      ["pdf"],
      3,
    ],
    ["a note typed then spaced out again", { files: { note: "  " } }, ["pdf", "slides"], 0],
    ["a skill removed", {}, ["pdf"], 1],
  ])("%s", (_name, changes, skills, count) => {
    expect(changeCount(TOOLS, saved, states(changes), skills)).toBe(count);
  });

  it("reads a saved override that restates a default as no override", () => {
    const restated = {
      tools: { files: { enabled: false }, search_messages: { note: "Search before asking." } },
      skills: [],
    };
    expect(changeCount(TOOLS, restated, toolStates(TOOLS, {}), [])).toBe(0);
  });
});

describe("requirementLines", () => {
  const base: RequirementContext = {
    storage: true,
    sessionAccess: false,
    web: true,
    owns: true,
    manages: true,
    owner: "Mira Okafor",
    ownerFirst: "Mira",
  };
  const lines = (requires: string[], c: Partial<RequirementContext> = {}) =>
    requirementLines(tool("t", { requires }), { ...base, ...c }).map((l) =>
      [l.text, l.met, l.turnOn ?? false].join(" | "),
    );

  it.each([
    [["storage"], {}, "Uses the workspace's file storage | true | false"],
    [["storage"], { storage: false }, "Needs file storage, which isn't set up | false | false"],
    [["session_access"], { sessionAccess: true }, "Only for your own requests | true | false"],
    [
      ["session_access"],
      { sessionAccess: true, owns: false },
      "Only for Mira's own requests | true | false",
    ],
    [["session_access"], {}, "Needs session access | false | true"],
    [
      ["session_access"],
      { manages: false },
      "Needs session access, which only Mira Okafor can turn on | false | false",
    ],
    [
      ["session_access"],
      { owns: false },
      "Needs session access, which only Mira Okafor can turn on | false | false",
    ],
    [["web"], {}, "Uses its web access | true | false"],
    [
      ["web"],
      { web: false },
      "Needs “Search the web and read pages” in What it can do | false | false",
    ],
    [["owner_request"], {}, "Only when it works for you | true | false"],
    [["owner_request"], { owns: false }, "Only when it works for Mira Okafor | true | false"],
    [["todo_run"], {}, "When someone hands it a to-do | true | false"],
    [["plan_run"], {}, "When it plans a task with other agents | true | false"],
    [["plan_steps"], {}, "When it carries out an approved plan | true | false"],
    [["requester"], {}, "When a person asks it | true | false"],
    [["other_requester"], {}, "Only when someone it's shared with asks | true | false"],
  ])("%j %j", (requires, c, expected) => {
    expect(lines(requires, c)).toEqual([expected]);
  });

  it("keeps the tool's order and skips requirements it doesn't know", () => {
    expect(lines(["web", "teleport", "storage"], { storage: false })).toEqual([
      "Uses its web access | true | false",
      "Needs file storage, which isn't set up | false | false",
    ]);
  });
});

describe("serverBody", () => {
  const form = (fields: Partial<ServerForm>): ServerForm => ({ ...NEW_SERVER, ...fields });

  it("sends a command server's trimmed fields, arguments one per line and its variables", () => {
    expect(
      serverBody(
        form({
          name: "  linear ",
          command: " npx ",
          args: " -y \n\n  @acme/linear-mcp-server\n   \n",
          url: "https://ignored.example.com",
          env: [
            { key: " API_KEY ", value: " s3cret ", saved: false },
            { key: "  ", value: "orphan", saved: false },
            { key: "TEAM", value: "", saved: true },
            { key: "REGION", value: "eu", saved: true },
          ],
          headers: [{ key: "Authorization", value: "x", saved: false }],
        }),
      ),
    ).toEqual({
      name: "linear",
      transport: "stdio",
      enabled: true,
      command: "npx",
      args: ["-y", "@acme/linear-mcp-server"],
      env: [
        { key: "API_KEY", value: " s3cret " },
        { key: "TEAM", value: null },
        { key: "REGION", value: "eu" },
      ],
    });
  });

  it.each(["http", "sse"] as const)("sends a %s server's URL and headers only", (transport) => {
    expect(
      serverBody(
        form({
          name: "docs",
          transport,
          command: "npx",
          args: "-y",
          url: " https://mcp.example.com/mcp ",
          env: [{ key: "API_KEY", value: "x", saved: false }],
          headers: [{ key: "Authorization", value: "", saved: true }],
          enabled: false,
        }),
      ),
    ).toEqual({
      name: "docs",
      transport,
      enabled: false,
      url: "https://mcp.example.com/mcp",
      headers: [{ key: "Authorization", value: null }],
    });
  });

  it("edits a saved server from its saved fields with every value empty and kept", () => {
    const saved = serverForm({
      id: "s1",
      name: "linear",
      transport: "stdio",
      command: "npx",
      args: ["-y", "@acme/linear-mcp-server"],
      url: "",
      env: [{ key: "API_KEY", set: true }],
      headers: [],
      enabled: true,
    });
    expect(saved.env).toEqual([{ key: "API_KEY", value: "", saved: true }]);
    expect(serverBody(saved)).toEqual({
      name: "linear",
      transport: "stdio",
      enabled: true,
      command: "npx",
      args: ["-y", "@acme/linear-mcp-server"],
      env: [{ key: "API_KEY", value: null }],
    });
  });
});
