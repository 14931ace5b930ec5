// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  buildDefinition,
  connectionName,
  draftFromConnection,
  draftReady,
  fillFormat,
  newDraft,
  switchedDefinition,
  type Draft,
} from "./definition";
import { LINEAR, SENTRY, makeConnection } from "./testing";

const draft = (over: Partial<Draft>, kind: "mcp" | "api" = "mcp"): Draft => ({
  ...newDraft(kind),
  ...over,
});

describe("new drafts", () => {
  it.each([
    ["mcp", "stdio"],
    ["api", "http"],
  ] as const)("a new %s draft starts on %s, enabled", (kind, transport) => {
    expect(newDraft(kind)).toMatchObject({ kind, transport, enabled: true, template: null });
  });

  it("a template's draft takes its transport", () => {
    expect(newDraft("mcp", SENTRY)).toMatchObject({ template: "sentry", transport: "http" });
  });
});

describe("fillFormat", () => {
  it.each([
    ["no format is the value itself", undefined, "k$&y", "k$&y"],
    ["every {value} is replaced", "{value}:{value}", "ab", "ab:ab"],
    [
      "replacement patterns in a key stay as typed",
      "Bearer {value}",
      "x$&y$1$$z$'",
      "Bearer x$&y$1$$z$'",
    ],
    ["a key holding {value} isn't filled again", "T {value}", "{value}", "T {value}"],
  ])("%s", (_name, format, value, expected) => {
    expect(fillFormat(format, value)).toBe(expected);
  });
});

describe("buildDefinition without a template", () => {
  it('stores "Linear" as "linear", trimmed, with an MCP command and its variables', () => {
    const d = draft({
      name: " Linear ",
      description: "  Our issue tracker ",
      command: " npx ",
      args: " -y \n\n @linear/mcp@2 \n",
      url: "https://left.over",
      env: [
        { key: " API_KEY ", value: "secret", saved: false, uid: 0 },
        { key: "TEAM", value: "", saved: false, uid: 1 },
        { key: "  ", value: "orphan", saved: false, uid: 2 },
      ],
      headers: [{ key: "X", value: "y", saved: false, uid: 0 }],
    });
    expect(buildDefinition(d, null)).toEqual({
      name: "linear",
      kind: "mcp",
      description: "Our issue tracker",
      enabled: true,
      template: null,
      transport: "stdio",
      command: "npx",
      args: ["-y", "@linear/mcp@2"],
      url: "",
      env: [
        { key: "API_KEY", value: "secret" },
        { key: "TEAM", value: null },
      ],
      headers: [],
    });
  });

  it("an API draft switched from a command keeps no command, arguments or variables", () => {
    const d = draft(
      {
        name: "billing",
        transport: "stdio",
        command: "npx",
        args: "-y\nthing",
        env: [{ key: "K", value: "v", saved: false, uid: 0 }],
        url: " https://api.example.com/v1 ",
        headers: [{ key: "Authorization", value: "Bearer t", saved: false, uid: 0 }],
      },
      "api",
    );
    expect(buildDefinition(d, null)).toMatchObject({
      kind: "api",
      transport: "http",
      command: "",
      args: [],
      env: [],
      url: "https://api.example.com/v1",
      headers: [{ key: "Authorization", value: "Bearer t" }],
    });
  });

  it.each(["http", "sse"] as const)("an MCP URL over %s sends headers only", (transport) => {
    const d = draft({ name: "x", transport, command: "npx", url: "https://m.example/mcp" });
    expect(buildDefinition(d, null)).toMatchObject({ transport, command: "", args: [], env: [] });
  });
});

describe("buildDefinition with a template", () => {
  it("sends the template's command and arguments, then the extra lines, and fills formats", () => {
    const d = {
      ...newDraft("mcp", LINEAR),
      name: "linear",
      extraArgs: " --read-only \n\n",
      fields: { LINEAR_API_KEY: " lin$&key ", LINEAR_TEAM: "eng" },
    };
    expect(buildDefinition(d, LINEAR)).toMatchObject({
      template: "linear",
      transport: "stdio",
      command: "npx",
      url: "",
      args: ["-y", "@linear/mcp@2.1.0", "--read-only"],
      env: [
        { key: "LINEAR_API_KEY", value: "lin$&key" },
        { key: "LINEAR_TEAM", value: "team=eng" },
      ],
      headers: [],
    });
  });

  it.each([
    [
      "a saved optional field left empty is sent as null (kept)",
      ["LINEAR_API_KEY", "LINEAR_TEAM"],
      [
        { key: "LINEAR_API_KEY", value: null },
        { key: "LINEAR_TEAM", value: null },
      ],
    ],
    [
      "an unsaved empty optional field is left out",
      ["LINEAR_API_KEY"],
      [{ key: "LINEAR_API_KEY", value: null }],
    ],
  ])("%s", (_name, saved, env) => {
    const d = { ...newDraft("mcp", LINEAR), name: "linear", saved };
    expect(buildDefinition(d, LINEAR).env).toEqual(env);
  });
});

describe("editing", () => {
  const saved = makeConnection({
    template: "linear",
    args: ["-y", "--read-only", "@linear/mcp@2.1.0", "--verbose"],
    env: [{ key: "LINEAR_API_KEY" }, { key: "LINEAR_TEAM" }],
    enabled: false,
  });

  it("starts from the connection: extra arguments without the template's, saved names, no values", () => {
    const d = draftFromConnection(saved, [LINEAR]);
    expect(d).toMatchObject({
      template: "linear",
      extraArgs: "--read-only\n--verbose",
      fields: {},
      saved: ["LINEAR_API_KEY", "LINEAR_TEAM"],
      enabled: false,
    });
    expect(buildDefinition(d, LINEAR).args).toEqual([
      "-y",
      "@linear/mcp@2.1.0",
      "--read-only",
      "--verbose",
    ]);
  });

  it("a template the server no longer offers is edited as the connection's own fields", () => {
    const d = draftFromConnection(saved, []);
    expect(d).toMatchObject({
      template: null,
      args: "-y\n--read-only\n@linear/mcp@2.1.0\n--verbose",
    });
    expect(d.env.map((p) => [p.key, p.value, p.saved])).toEqual([
      ["LINEAR_API_KEY", "", true],
      ["LINEAR_TEAM", "", true],
    ]);
  });

  it.each([
    ["with its template", [LINEAR]],
    ["whose template is gone", []],
  ])(
    "switching one %s sends every saved name as null, never an empty string",
    (_name, templates) => {
      const sent = switchedDefinition(saved, templates, true);
      expect(sent.enabled).toBe(true);
      expect(sent.template).toBe("linear");
      expect(sent.env).toEqual([
        { key: "LINEAR_API_KEY", value: null },
        { key: "LINEAR_TEAM", value: null },
      ]);
    },
  );

  it("switching an API keeps its header names as null", () => {
    const api = makeConnection({
      kind: "api",
      transport: "http",
      command: "",
      args: [],
      url: "https://api.example.com",
      headers: [{ key: "Authorization" }],
    });
    expect(switchedDefinition(api, [], false)).toMatchObject({
      enabled: false,
      url: "https://api.example.com",
      headers: [{ key: "Authorization", value: null }],
    });
  });
});

describe("draftReady", () => {
  it.each([
    ["no name", draft({ command: "npx" }), null, false],
    ["a command", draft({ name: "a", command: "npx" }), null, true],
    ["a command missing", draft({ name: "a", url: "https://x" }), null, false],
    ["an API without a base URL", draft({ name: "a" }, "api"), null, false],
    ["a required template field empty", { ...newDraft("mcp", LINEAR), name: "a" }, LINEAR, false],
    [
      "a required template field saved",
      { ...newDraft("mcp", LINEAR), name: "a", saved: ["LINEAR_API_KEY"] },
      LINEAR,
      true,
    ],
  ])("%s", (_name, d, template, ready) => {
    expect(draftReady(d, template)).toBe(ready);
  });
});

it("names are lower-cased as typed", () => {
  expect(connectionName("Linear-MCP")).toBe("linear-mcp");
});
