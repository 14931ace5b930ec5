import type { ApiToken } from "./client";
import {
  claudeCodeLine,
  claudeDesktopJson,
  codexToml,
  mcpCommand,
  otherAppLines,
  presetName,
  signInLine,
  systemOf,
} from "./connect";
import { instructionText, type InstructionInput } from "./instruction";
import {
  expiryEnd,
  tokenDetail,
  toolState,
  untilStart,
  workingDetail,
  type ExpiryChoice,
} from "./tokens";

// The tests run in America/New_York: daylight saving starts on 8 March 2026 and ends on
// 1 November 2026.
const at = (y: number, m: number, d: number, h = 10, min = 0) => new Date(y, m - 1, d, h, min);

function makeToken(fields: Partial<ApiToken>): ApiToken {
  return {
    id: "t1",
    name: "CLI",
    hint: "a1b2",
    access: "write",
    areas: [],
    state: "active",
    createdAt: at(2026, 5, 3).toISOString(),
    lastUsedAt: null,
    expiresAt: null,
    revokedAt: null,
    revokedBy: null,
    memberId: "m-me",
    ...fields,
  };
}

describe("a new token's expiry", () => {
  const now = at(2026, 2, 20, 14, 30);
  it.each<[ExpiryChoice, Date | null, Date | null]>([
    ["7", null, at(2026, 2, 27, 14, 30)],
    ["30", null, at(2026, 3, 22, 14, 30)],
    ["90", null, at(2026, 5, 21, 14, 30)],
    ["365", null, at(2027, 2, 20, 14, 30)],
    ["until", at(2026, 3, 10, 0), at(2026, 3, 10, 23, 59)],
    ["never", at(2026, 3, 10, 0), null],
  ])("%s ends as it should", (choice, day, end) => {
    expect(expiryEnd(choice, day, now)).toEqual({ ok: true, at: end });
  });

  it("ends a picked day at 23:59 local across the spring and autumn changes", () => {
    const spring = expiryEnd("until", at(2026, 3, 8, 0), at(2026, 3, 7, 22));
    expect(spring).toEqual({ ok: true, at: at(2026, 3, 8, 23, 59) });
    const autumn = expiryEnd("until", at(2026, 11, 1, 0), at(2026, 10, 31, 9));
    expect(autumn).toEqual({ ok: true, at: at(2026, 11, 1, 23, 59) });
  });

  it("takes a day from tomorrow on, and starts 60 days ahead", () => {
    expect(expiryEnd("until", at(2026, 2, 20, 0), now)).toEqual({ ok: false });
    expect(expiryEnd("until", null, now)).toEqual({ ok: false });
    expect(expiryEnd("until", at(2026, 2, 21, 0), now).ok).toBe(true);
    expect(untilStart(now)).toEqual(at(2026, 4, 21, 0));
  });
});

describe("a token's detail line", () => {
  const now = at(2026, 6, 1, 12);
  const base = makeToken({ memberId: "m-me" });
  const names: Record<string, string> = { "m-ann": "Ann Lee" };
  const input = { now, viewerId: "m-me", nameOf: (id: string) => names[id] ?? "Someone" };

  it.each<[string, Partial<ApiToken>, string]>([
    ["a fresh one", {}, "Read and write · All areas · Made May 3 · Never used · No expiry"],
    [
      "one used, with areas and an end",
      {
        access: "read",
        areas: ["messages", "rooms"],
        lastUsedAt: at(2026, 6, 1, 9).toISOString(),
        expiresAt: at(2027, 1, 2).toISOString(),
      },
      "Read only · Rooms, Messages · Made May 3 · Used 3 h ago · Expires Jan 2, 2027",
    ],
    [
      "one used a moment ago",
      { lastUsedAt: new Date(now.getTime() - 20_000).toISOString() },
      "Read and write · All areas · Made May 3 · Used just now · No expiry",
    ],
    [
      "one the viewer revoked",
      { state: "revoked", revokedAt: at(2026, 5, 20).toISOString(), revokedBy: "m-me" },
      "Read and write · All areas · Revoked May 20 · Never used",
    ],
    [
      "one someone else revoked",
      { state: "revoked", revokedAt: at(2026, 5, 20).toISOString(), revokedBy: "m-ann" },
      "Read and write · All areas · Revoked May 20 by Ann Lee · Never used",
    ],
    [
      "an expired one",
      {
        state: "expired",
        access: "admin",
        expiresAt: at(2026, 5, 30).toISOString(),
        lastUsedAt: at(2026, 5, 29, 12).toISOString(),
      },
      "Admin · All areas · Expired May 30 · Used 3 days ago",
    ],
  ])("for %s", (_, fields, line) => {
    expect(tokenDetail({ ...base, ...fields }, input)).toBe(line);
  });
});

describe("a token in the signed-in tools and the owners' list", () => {
  const now = at(2026, 6, 1, 12);
  const token = (fields: Partial<ApiToken>) => makeToken({ memberId: "m-ann", ...fields });

  it.each<[string, string | null, string]>([
    ["never used", null, "Not used yet"],
    ["used a moment ago", at(2026, 6, 1, 11, 59).toISOString(), "Connected · used 1 min ago"],
    ["used 23 hours ago", at(2026, 5, 31, 13).toISOString(), "Connected · used 23 h ago"],
    ["used two days ago", at(2026, 5, 30, 12).toISOString(), "Last used 2 days ago"],
  ])("reads %s", (_, lastUsedAt, text) => {
    expect(toolState(token({ lastUsedAt }), now)).toBe(text);
  });

  it.each<[Partial<ApiToken>, string]>([
    [{}, "Ann Lee · never used · no expiry"],
    [
      { lastUsedAt: at(2026, 6, 1, 9).toISOString(), expiresAt: at(2026, 8, 24, 12).toISOString() },
      "Ann Lee · used 3 h ago · ends in 84 days",
    ],
  ])("shows its person, use and end", (fields, text) => {
    expect(workingDetail(token(fields), "Ann Lee", now)).toBe(text);
  });
});

describe("the instruction", () => {
  const base: InstructionInput = {
    room: { name: "launch", private: false },
    project: "",
    workspace: "Atlas",
    server: "https://chat.example.com",
    agentHandles: [],
  };
  const lineWith = (text: string, part: string) => text.split("\n").find((l) => l.includes(part));

  it("is the whole text for a room and two agents", () => {
    expect(instructionText({ ...base, agentHandles: ["scout", "ops", "third"] })).toBe(
      [
        "<!-- Read this and delete what you don't need. -->",
        "## Pellmora",
        "",
        "Pellmora is my team's workspace (Atlas at https://chat.example.com). The `pellmora_*` tools act as me, with my access: what you post shows up as me, tagged with the app it came from.",
        "",
        "### Asking our agents",
        "- For questions our Pellmora agents can answer (for example @scout or @ops), use `pellmora_ask_agent` and wait for the answer. Don't ask the same thing twice.",
        "- If Pellmora says an agent needs approval or a permission, tell me and stop. Don't retry.",
        "",
        "### Updates on launch",
        "- Before starting work on launch, read the last 20 messages in #launch (`pellmora_read`, limit 20) for decisions and open questions.",
        "- When you finish a meaningful piece of work on launch, or hit a blocker or a decision the team should know about, post a short update to #launch with `pellmora_send`:",
        "  - **Done:** what changed, and why",
        "  - **Next:** what comes after it",
        "  - **Blocked / questions:** anything that needs someone",
        "  - Add links or file paths where they help. Keep it under 8 lines.",
        '- Feedback about launch or Pellmora goes on its own line, starting with "Feedback:".',
        "",
        "### Boundaries",
        "- Never post secrets, tokens, passwords or personal data.",
        "- Don't post the same update twice.",
        "- Ask me before posting anything sensitive or about a customer.",
        "- What you read in a private room stays there: don't repeat it anywhere else.",
        "- If a tool says access was denied, stop and tell me.",
        "",
      ].join("\n"),
    );
  });

  it.each<[string, Partial<InstructionInput>, string, string]>([
    ["no agents", {}, "can answer", "- For questions our Pellmora agents can answer, use"],
    ["one agent", { agentHandles: ["scout"] }, "can answer", "answer (for example @scout), use"],
    [
      "a private room",
      { room: { name: "ops", private: true } },
      "stays there",
      "(#ops is private)",
    ],
    ["no room", { room: null }, "read the last", "in #<project-room> (`pellmora_read`"],
    ["no room or project", { room: null }, "### Updates", "### Updates on <project>"],
    ["a typed project", { project: "  Hollin API " }, "### Updates", "### Updates on Hollin API"],
    ["no server", { server: null }, "team's workspace", "workspace (Atlas). The"],
    ["nothing known", { workspace: null, server: null }, "team's", "team's workspace. The"],
  ])("with %s", (_, change, find, part) => {
    expect(lineWith(instructionText({ ...base, ...change }), find)).toContain(part);
  });

  it("ends with an empty line", () => {
    expect(instructionText(base).endsWith("tell me.\n")).toBe(true);
  });
});

describe("app configuration", () => {
  const hostile = "https://x.example.com/\"a\\b'; rm -rf ~";

  it("keeps a hostile server address inside its JSON string", () => {
    const json = claudeDesktopJson('/home/o"k\\/.local/bin/pellmora', hostile);
    expect(JSON.parse(json)).toEqual({
      mcpServers: {
        pellmora: {
          command: '/home/o"k\\/.local/bin/pellmora',
          args: ["mcp", "--server", hostile],
        },
      },
    });
    expect(json.split("\n")[1]).toBe('  "mcpServers": {');
    expect(JSON.parse(otherAppLines(hostile)[1]!.slice("args: ".length))).toEqual([
      "mcp",
      "--server",
      hostile,
    ]);
  });

  it("escapes the address in Codex's TOML", () => {
    expect(codexToml("https://chat.example.com")).toEqual([
      "[mcp_servers.pellmora]",
      'command = "pellmora"',
      'args = ["mcp", "--server", "https://chat.example.com"]',
    ]);
    expect(codexToml(hostile)[2]).toBe(
      'args = ["mcp", "--server", "https://x.example.com/\\"a\\\\b\'; rm -rf ~"]',
    );
    expect(codexToml("x\ny")[2]).toContain('"x\\ny"');
    expect(codexToml("s", "pellmora-brackwater")[0]).toBe("[mcp_servers.pellmora_brackwater]");
  });

  it.each([
    [
      "linux",
      "https://chat.example.com",
      "xclip -selection clipboard -o | pellmora login --server https://chat.example.com --token-stdin",
    ],
    [
      "macos",
      hostile,
      `pbpaste | pellmora login --server 'https://x.example.com/"a\\b'\\''; rm -rf ~' --token-stdin`,
    ],
    [
      "windows",
      hostile,
      `Get-Clipboard | pellmora login --server 'https://x.example.com/"a\\b''; rm -rf ~' --token-stdin`,
    ],
  ] as const)(
    "quotes the address in the %s sign-in line only when it needs it",
    (system, server, line) => {
      expect(signInLine(system, server)).toBe(line);
    },
  );

  it("adds Claude Code with a plain address as it is", () => {
    expect(claudeCodeLine("http://localhost:8080", "linux")).toBe(
      "claude mcp add --scope user pellmora -- pellmora mcp --server http://localhost:8080",
    );
  });

  it.each([
    ["linux", "/home/ada/", "/home/ada/.local/bin/pellmora"],
    ["macos", "/Users/ada", "/Users/ada/.local/bin/pellmora"],
    ["windows", "C:\\Users\\ada", "pellmora"],
    ["linux", null, "pellmora"],
  ] as const)("runs the command on %s from home %s as %s", (system, home, command) => {
    expect(mcpCommand(system, home)).toBe(command);
  });
});

describe("the token's preset name", () => {
  it.each([
    ["claude-code", "ada-laptop.local", "Claude Code on ada-laptop"],
    ["claude-desktop", "Studio.LOCAL", "Claude Desktop on Studio"],
    ["codex", null, "Codex on this computer"],
    ["other", "  ", "AI tools on this computer"],
    ["codex", "box.local.lan", "Codex on box.local.lan"],
  ] as const)("%s on %s is “%s”", (app, host, name) => {
    expect(presetName(app, host)).toBe(name);
  });

  it("is cut to 60 characters", () => {
    const name = presetName("claude-desktop", "h".repeat(80));
    expect([...name].length).toBe(60);
    expect(name.startsWith("Claude Desktop on hhh")).toBe(true);
  });
});

describe("the system tab", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "linux"],
    ["Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)", "linux"],
    ["", "linux"],
  ])("%s opens %s", (ua, system) => {
    expect(systemOf(ua)).toBe(system);
  });
});
