import { describe, expect, it } from "vitest";
import type { GithubLink } from "./client";
import { bitbucketView, githubView, openableAddress, type GithubFacts } from "./logic";

const link = (over: Partial<GithubLink> = {}): GithubLink => ({
  memberId: "m-me",
  login: "octo",
  status: "confirmed",
  confirmedBy: null,
  signedInAt: "2026-01-01T00:00:00Z",
  actsAsSelf: false,
  ...over,
});

const facts = (over: Partial<GithubFacts> = {}): GithubFacts => ({
  settings: { configured: true, verifiedAt: "2026-01-01T00:00:00Z", signIn: true },
  links: [],
  memberId: "m-me",
  owner: false,
  signInFeature: true,
  connectFeature: true,
  ...over,
});

describe("openableAddress", () => {
  it.each([
    ["https://bitbucket.org/site/oauth2/authorize?x=1", true],
    ["http://127.0.0.1:4000/api/accounts/sign-in/abc", true],
    ["mailto:someone@example.com", true],
    ["javascript:alert(1)", false],
    ["data:text/html,hi", false],
    ["file:///etc/passwd", false],
    ["/api/relative", false],
    ["", false],
    [null, false],
  ])("%s → %s", (address, ok) => {
    expect(openableAddress(address)).toBe(ok);
  });
});

describe("can the viewer connect GitHub", () => {
  it.each<[string, Partial<GithubFacts>, { text: string; action: string | null } | null]>([
    ["app saved, signing in on, feature present", {}, null],
    [
      "server without github-sign-in",
      { signInFeature: false, owner: true },
      { text: "This server needs updating for Connect with GitHub.", action: null },
    ],
    [
      "owner, app saved, signing in off, with github-connect",
      { owner: true, settings: { configured: true, verifiedAt: null, signIn: false } },
      {
        text: "This workspace's GitHub App needs one more step before people can connect.",
        action: "Finish setup",
      },
    ],
    [
      "owner, app saved, signing in off, without github-connect",
      {
        owner: true,
        connectFeature: false,
        settings: { configured: true, verifiedAt: null, signIn: false },
      },
      { text: "Signing in isn't on for this workspace's GitHub app yet.", action: "Set it up" },
    ],
    [
      "owner, no app",
      { owner: true, settings: { configured: false, verifiedAt: null, signIn: false } },
      { text: "Connect GitHub for the workspace first.", action: "Connect GitHub" },
    ],
    [
      "member, no app",
      { settings: { configured: false, verifiedAt: null, signIn: false } },
      { text: "Let the workspace owner connect GitHub first.", action: null },
    ],
  ])("%s", (_name, over, cant) => {
    const view = githubView(facts(over));
    expect(view.cantConnect).toEqual(cant);
    expect(view.canConnect).toBe(cant === null);
    if (cant) expect(view.connectLabel).toBeNull();
  });

  it.each<[string, Partial<GithubFacts>, Partial<ReturnType<typeof githubView>>]>([
    [
      "nobody linked, with github-connect",
      {},
      {
        state: "none",
        who: "Not connected",
        connectLabel: "Connect GitHub",
        identifyOnly: true,
        act: true,
        canAct: false,
      },
    ],
    [
      "nobody linked, without github-connect",
      { connectFeature: false },
      {
        who: "Not connected",
        detail:
          "Connect so GitHub updates show your name and @mention you, and Assign to me works for you.",
        connectLabel: "Connect GitHub",
        identifyOnly: false,
        act: false,
      },
    ],
    [
      "linked by an owner, not signed in",
      { links: [link({ signedInAt: null })] },
      {
        state: "linked",
        who: "@octo · added by an owner",
        connectLabel: "Reconnect GitHub",
        identifyOnly: true,
        canAct: false,
      },
    ],
    [
      "linked by an owner, without github-connect",
      { links: [link({ signedInAt: null })], connectFeature: false },
      { connectLabel: "Connect GitHub" },
    ],
    [
      "connected, acting",
      { links: [link({ actsAsSelf: true })] },
      {
        state: "connected",
        who: "@octo",
        detail:
          "GitHub updates name you and tell you what concerns you. Their buttons act as you on GitHub, with your own permissions.",
        connectLabel: null,
        identifyOnly: false,
        canAct: true,
      },
    ],
    [
      "connected, someone else's link beside it",
      { links: [link({ memberId: "m-other", login: "other" }), link()] },
      { who: "@octo", canAct: true },
    ],
    [
      "connected, signing in since turned off",
      { links: [link()], settings: { configured: true, verifiedAt: null, signIn: false } },
      { state: "connected", canAct: false },
    ],
  ])("%s", (_name, over, expected) => {
    expect(githubView(facts(over))).toMatchObject(expected);
  });
});

describe("the Bitbucket card", () => {
  it.each([
    [
      "linked, signing in on",
      { account: { nickname: "tberg" }, signIn: true, actsAsSelf: false },
      false,
      { who: "tberg", linked: true, cantConnect: null, canAct: true },
    ],
    [
      "linked without a nickname",
      { account: { nickname: "" }, signIn: false, actsAsSelf: false },
      false,
      { who: "Your Bitbucket account", cantConnect: null, canAct: false },
    ],
    [
      "not linked, signing in off, owner",
      { account: null, signIn: false, actsAsSelf: false },
      true,
      {
        who: "Not connected",
        cantConnect: {
          text: "Connecting isn't turned on for this workspace yet.",
          action: "Turn it on",
        },
      },
    ],
    [
      "not linked, signing in off, member",
      { account: null, signIn: false, actsAsSelf: false },
      false,
      {
        cantConnect: { text: "Let the workspace owner connect Bitbucket first.", action: null },
      },
    ],
  ])("%s", (_name, me, owner, expected) => {
    expect(bitbucketView(me, owner)).toMatchObject(expected);
  });
});
