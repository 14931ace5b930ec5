// What the "Connected accounts" cards say, from the records: pure so tests call them directly.
import type { BitbucketMe, GithubAppState, GithubLink } from "./client";

/** Addresses from the server open only when they are web or mail addresses. */
export function openableAddress(address: unknown): address is string {
  if (typeof address !== "string") return false;
  try {
    const url = new URL(address.trim());
    if (url.protocol === "mailto:") return url.pathname !== "";
    return (url.protocol === "https:" || url.protocol === "http:") && url.hostname !== "";
  } catch {
    return false;
  }
}

/** Texts that explain why connecting isn't possible, and the settings button that helps. */
export interface CantConnect {
  text: string;
  action: string | null;
}

export interface BitbucketView {
  who: string;
  linked: boolean;
  detail: string;
  cantConnect: CantConnect | null;
  /** "Act as me" is offered. */
  canAct: boolean;
}

export function bitbucketView(me: BitbucketMe, owner: boolean): BitbucketView {
  const linked = me.account !== null;
  return {
    who: linked ? me.account?.nickname || "Your Bitbucket account" : "Not connected",
    linked,
    detail: linked
      ? "Bitbucket updates show your name, and @mention you for reviews and comments on your pull requests."
      : "Connect so Bitbucket updates show your name and @mention you for reviews and comments on your pull requests.",
    cantConnect:
      linked || me.signIn
        ? null
        : owner
          ? { text: "Connecting isn't turned on for this workspace yet.", action: "Turn it on" }
          : { text: "Let the workspace owner connect Bitbucket first.", action: null },
    canAct: linked && me.signIn,
  };
}

export const BITBUCKET_ACT_DETAIL = {
  on: "Approve, Request changes, Merge and Decline act as you on Bitbucket, with your own permissions.",
  off: "Approve and Request changes only work as you. It asks you to sign in once more.",
};

export const GITHUB_ACT_DETAIL = {
  on: "Close, Reopen, Assign to me and Rerun act as you on GitHub, with your own permissions.",
  off: "Buttons on GitHub updates act as you instead of the workspace's app. It asks you to sign in once more.",
};

export type GithubLinkState = "connected" | "linked" | "none";

export interface GithubFacts {
  settings: GithubAppState;
  links: readonly GithubLink[];
  memberId: string | undefined;
  owner: boolean;
  /** The server's `github-sign-in` and `github-connect` features. */
  signInFeature: boolean;
  connectFeature: boolean;
}

export interface GithubView {
  state: GithubLinkState;
  link: GithubLink | null;
  canConnect: boolean;
  who: string;
  detail: string;
  cantConnect: CantConnect | null;
  /** The connect button's text, when it shows. */
  connectLabel: string | null;
  /** "Connect to be identified only" is offered beside it. */
  identifyOnly: boolean;
  /** What connecting asks for. */
  act: boolean;
  canAct: boolean;
}

export function myGithubLink(links: readonly GithubLink[], memberId: string | undefined) {
  return (memberId && links.find((l) => l.memberId === memberId)) || null;
}

function cantConnectGithub(facts: GithubFacts): CantConnect {
  if (!facts.signInFeature)
    return { text: "This server needs updating for Connect with GitHub.", action: null };
  if (!facts.owner) return { text: "Let the workspace owner connect GitHub first.", action: null };
  if (!facts.settings.configured)
    return { text: "Connect GitHub for the workspace first.", action: "Connect GitHub" };
  return facts.connectFeature
    ? {
        text: "This workspace's GitHub App needs one more step before people can connect.",
        action: "Finish setup",
      }
    : { text: "Signing in isn't on for this workspace's GitHub app yet.", action: "Set it up" };
}

function githubDetail(state: GithubLinkState, link: GithubLink | null, connect: boolean): string {
  if (!connect) {
    return state === "connected"
      ? "GitHub updates show your name, and Assign to me works for you."
      : "Connect so GitHub updates show your name and @mention you, and Assign to me works for you.";
  }
  if (state === "connected") {
    return link?.actsAsSelf
      ? "GitHub updates name you and tell you what concerns you. Their buttons act as you on GitHub, with your own permissions."
      : "GitHub updates name you and tell you what concerns you. Their buttons act as the workspace's app.";
  }
  if (state === "linked")
    return "A workspace owner confirmed this login before connecting existed. Connect to keep it, and to let buttons act as you.";
  return "Connect once, so GitHub updates name you and tell you what concerns you, and their buttons act as you on GitHub, with your own permissions.";
}

export function githubView(facts: GithubFacts): GithubView {
  const link = myGithubLink(facts.links, facts.memberId);
  const state: GithubLinkState = !link ? "none" : link.signedInAt ? "connected" : "linked";
  const canConnect = facts.settings.configured && facts.settings.signIn && facts.signInFeature;
  const connect = facts.connectFeature;
  const who =
    state === "connected"
      ? `@${link!.login}`
      : state === "linked"
        ? `@${link!.login} · added by an owner`
        : "Not connected";
  return {
    state,
    link,
    canConnect,
    who,
    detail: githubDetail(state, link, connect),
    cantConnect: canConnect ? null : cantConnectGithub(facts),
    connectLabel:
      !canConnect || state === "connected"
        ? null
        : state === "linked" && connect
          ? "Reconnect GitHub"
          : "Connect GitHub",
    identifyOnly: canConnect && state !== "connected" && connect,
    act: connect,
    canAct: canConnect && state === "connected",
  };
}

/** Whether a GitHub sign-in finished: the link is signed in, and acts when acting was asked. */
export function githubSignedIn(link: GithubLink | null, act: boolean): link is GithubLink {
  return !!link?.signedInAt && (!act || link.actsAsSelf);
}

export function githubConnectedToast(link: GithubLink, act: boolean, connect: boolean): string {
  return act && !connect
    ? "Buttons on GitHub updates now act as you"
    : `Connected as @${link.login}`;
}
