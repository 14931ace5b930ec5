import {
  allowedEvents,
  defaultEvents,
  eventNeed,
  installCode,
  INSTALL_CODE_MIN,
  isWebAddress,
  relayHandle,
  secretTexts,
  serverOrPlaceholder,
  shownEvents,
  shownPermissions,
  tokenSample,
} from "./logic";
import type { RelayEvent, RelayPermission } from "./types";

describe("a relay's handle", () => {
  it.each([
    ["My CI!", "my-ci"],
    ["", "relay"],
    ["!!!", "relay"],
    ["  Uptime  Robot ", "uptime-robot"],
    ["deploy--bot__2", "deploy-bot-2"],
    ["Café Bot", "caf-bot"],
    ["Ünïcödé", "n-c-d"],
    ["日本語", "relay"],
    ["GitHub/Actions", "github-actions"],
  ])("%j → %j", (name, handle) => {
    expect(relayHandle(name)).toBe(handle);
  });
});

describe("what a relay's webhook hears", () => {
  it("offers the dm and reply kinds, and message actions, only with their features", () => {
    expect(shownEvents([]).map((e) => e.id)).toEqual(["mention", "message", "reaction"]);
    expect(shownEvents(["relay-dms"]).map((e) => e.id)).toEqual([
      "dm",
      "mention",
      "reply",
      "message",
      "reaction",
    ]);
    expect(defaultEvents([])).toEqual(["mention"]);
    expect(defaultEvents(["relay-dms"])).toEqual(["dm", "mention", "reply"]);
    expect(shownPermissions([]).map((p) => p.id)).not.toContain("message-actions");
    expect(shownPermissions(["message-actions"]).at(-1)!.id).toBe("message-actions");
  });

  it.each<[RelayPermission[], RelayEvent[], RelayEvent[], Partial<Record<RelayEvent, string>>]>([
    // Without Read "Every message" stays chosen on screen but isn't saved.
    [["post"], ["message", "mention"], ["mention"], { message: "Needs the Read permission" }],
    [["read"], ["dm", "message"], ["message"], { dm: "Needs the Post permission" }],
    [["post", "read"], ["reaction", "message", "dm"], ["dm", "message", "reaction"], {}],
    [
      [],
      ["dm", "reply", "message"],
      ["reply"],
      { dm: "Needs the Post permission", message: "Needs the Read permission" },
    ],
  ])("with %j, chosen %j saves %j", (permissions, chosen, saved, needs) => {
    expect(allowedEvents(chosen, permissions)).toEqual(saved);
    for (const kind of ["dm", "mention", "reply", "message", "reaction"] as const)
      expect(eventNeed(kind, permissions)).toBe(needs[kind] ?? null);
  });
});

describe("an install code from a link", () => {
  it.each([
    ["https://team.example.com/relays/install/abcd1234efgh", "abcd1234efgh"],
    ["https://team.example.com/relays/install/abcd1234efgh/", "abcd1234efgh"],
    ["https://team.example.com/relays/install/abcd1234efgh//", "abcd1234efgh"],
    ["https://team.example.com/relays/install/abcd1234efgh?from=atlas#x", "abcd1234efgh"],
    ["  abcd1234efgh  ", "abcd1234efgh"],
    ["https://team.example.com/relays/install/a%2Fb%3Fc1234", "a/b?c1234"],
    ["https://team.example.com/relays/install/%E0%A4%A", "%E0%A4%A"],
    ["https://team.example.com/install/short", "short"],
    ["", ""],
  ])("%j → %j", (link, code) => {
    expect(installCode(link)).toBe(code);
  });

  it("needs at least eight characters to be looked at", () => {
    expect(installCode("https://x.example/i/1234567").length).toBeLessThan(INSTALL_CODE_MIN);
    expect(installCode("https://x.example/i/12345678/").length).toBe(INSTALL_CODE_MIN);
  });
});

it.each([
  ["https://ci.example.com/hook", true],
  ["http://10.0.0.4:8080/relay", true],
  [" https://ci.example.com ", true],
  ["ftp://ci.example.com/hook", false],
  ["javascript:alert(1)", false],
  ["ci.example.com/hook", false],
  ["https://", false],
])("%j is a webhook address: %s", (text, ok) => {
  expect(isWebAddress(text)).toBe(ok);
});

describe("a secret shown once", () => {
  it.each([
    [
      "token",
      "CI's token is ready.",
      "This token is shown only once.",
      "Anyone who has it can post as CI where it may. If it leaks, replace the token.",
    ],
    [
      "webhook",
      "The webhook is ready.",
      "This URL is shown only once.",
      "Anyone who has it can post as CI into that room. If it leaks, delete the webhook and make another.",
    ],
    [
      "signing",
      "CI's signing secret is ready.",
      "This signing secret is shown only once.",
      "Keep it with your service: it's how it knows a request really came from Pellmora. If it leaks, replace it.",
    ],
  ] as const)("%s", (kind, title, once, leak) => {
    expect(secretTexts(kind, "CI")).toEqual({ title, once, leak });
  });

  it("posts a card into its first room, or #general, on the server or a placeholder", () => {
    const server = serverOrPlaceholder("https://team.example.com/");
    expect(server).toBe("https://team.example.com");
    expect(serverOrPlaceholder(null)).toMatch(/^https:\/\//);
    const sample = tokenSample(server, "rly_abc", "deploys").join("\n");
    expect(sample).toContain("https://team.example.com/api/relay/messages");
    expect(sample).toContain("Bearer rly_abc");
    const body = /-d '(.*)'$/.exec(sample)![1]!;
    expect(JSON.parse(body)).toEqual({
      room: "#deploys",
      text: "Deploy finished",
      card: { title: "v1.2.0 is live", tone: "success" },
    });
    expect(tokenSample(server, "t", undefined).join("\n")).toContain('"room":"#general"');
  });
});
