// The relays page's rules: handles from names, which events a relay may hear, install codes
// from pasted links, and the words and samples around a secret shown once.
import {
  EVENT_KINDS,
  PERMISSIONS,
  type EventInfo,
  type IssuedSecret,
  type PermissionInfo,
  type RelayEvent,
  type RelayPermission,
} from "./types";

/** The @handle a relay gets from its name. */
export function relayHandle(name: string): string {
  const handle = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
  return handle || "relay";
}

/** The permissions this server offers, in order. */
export function shownPermissions(features: readonly string[]): PermissionInfo[] {
  return PERMISSIONS.filter((p) => !p.feature || features.includes(p.feature));
}

/** The event kinds this server offers, in order. */
export function shownEvents(features: readonly string[]): EventInfo[] {
  return EVENT_KINDS.filter((e) => !e.feature || features.includes(e.feature));
}

/** What a new relay's webhook hears unless changed. */
export function defaultEvents(features: readonly string[]): RelayEvent[] {
  return features.includes("relay-dms") ? ["dm", "mention", "reply"] : ["mention"];
}

const NEEDS: Readonly<Record<string, string>> = {
  post: "Needs the Post permission",
  read: "Needs the Read permission",
};

/** Why a kind can't be heard with these permissions, or null when it can. */
export function eventNeed(
  kind: RelayEvent,
  permissions: readonly RelayPermission[],
): string | null {
  const needs = EVENT_KINDS.find((e) => e.id === kind)?.needs;
  return needs && !permissions.includes(needs) ? (NEEDS[needs] ?? null) : null;
}

/** The chosen kinds the permissions allow, in table order: the ones that are saved. */
export function allowedEvents(
  chosen: readonly RelayEvent[],
  permissions: readonly RelayPermission[],
): RelayEvent[] {
  return EVENT_KINDS.map((e) => e.id).filter(
    (id) => chosen.includes(id) && eventNeed(id, permissions) === null,
  );
}

/** Whether a webhook address is one the server can POST to. */
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return (url.protocol === "https:" || url.protocol === "http:") && url.hostname !== "";
  } catch {
    return false;
  }
}

export const INSTALL_CODE_MIN = 8;

/** The install code in a pasted link: its last path segment, decoded. */
export function installCode(link: string): string {
  const path = link.trim().split(/[?#]/, 1)[0]!.replace(/\/+$/, "");
  const last = path.slice(path.lastIndexOf("/") + 1);
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

/** Stands in for the server's address in samples when there is none. */
export const PLACEHOLDER_SERVER = "https://pellmora.example.com";

export function serverOrPlaceholder(server: string | null | undefined): string {
  return (server ?? "").replace(/\/+$/, "") || PLACEHOLDER_SERVER;
}

/** The words around a secret shown once. */
export function secretTexts(
  kind: IssuedSecret["kind"],
  name: string,
): { title: string; once: string; leak: string } {
  if (kind === "signing") {
    return {
      title: `${name}'s signing secret is ready.`,
      once: "This signing secret is shown only once.",
      leak: "Keep it with your service: it's how it knows a request really came from Pellmora. If it leaks, replace it.",
    };
  }
  if (kind === "webhook") {
    return {
      title: "The webhook is ready.",
      once: "This URL is shown only once.",
      leak: `Anyone who has it can post as ${name} into that room. If it leaks, delete the webhook and make another.`,
    };
  }
  return {
    title: `${name}'s token is ready.`,
    once: "This token is shown only once.",
    leak: `Anyone who has it can post as ${name} where it may. If it leaks, replace the token.`,
  };
}

const json = (value: unknown) => JSON.stringify(value, null, 2).split("\n");

/** A shell command that POSTs `body` as JSON, one line per part. */
function curl(url: string, body: unknown, bearer?: string): string[] {
  return [
    `curl -X POST ${url} \\`,
    ...(bearer ? [`  -H "Authorization: Bearer ${bearer}" \\`] : []),
    `  -H "Content-Type: application/json" \\`,
    `  -d '${JSON.stringify(body).replace(/'/g, "'\\''")}'`,
  ];
}

/** How a token posts: a card into its first room. */
export function tokenSample(server: string, token: string, room: string | undefined): string[] {
  return curl(
    `${server}/api/relay/messages`,
    {
      room: `#${room ?? "general"}`,
      text: "Deploy finished",
      card: { title: "v1.2.0 is live", tone: "success" },
    },
    token,
  );
}

/** How an incoming webhook posts. */
export function webhookSample(url: string, name: string): string[] {
  return curl(url, { text: `Hello from ${name}` });
}

/** How a relay's code answers, with its token left to fill in. */
export function answerSample(server: string): string[] {
  return curl(
    `${server}/api/relay/messages`,
    { room: "r_8f2c", threadId: "m_41d0", text: "Deployed main to staging." },
    "<its token>",
  );
}

/** What its webhook gets when someone mentions it in a thread. */
export function webhookBodySample(): string[] {
  return json({
    type: "mention",
    room: { id: "r_8f2c", name: "deploys", kind: "room" },
    thread: { id: "m_41d0", root: { id: "m_41d0", text: "Staging is red again" } },
    message: {
      id: "m_52a7",
      threadId: "m_41d0",
      text: "@ci deploy main to staging",
      author: { name: "Mira Okafor", handle: "mira" },
    },
  });
}

/** How a webhook's code checks that a request came from the server (Node.js). */
export function signatureSample(): string[] {
  return [
    'import { createHmac, timingSafeEqual } from "node:crypto";',
    "",
    "// rawBody: the request's body exactly as it arrived.",
    "function signedByPellmora(headers, rawBody, secret) {",
    '  const stamp = headers["x-pellmora-timestamp"];',
    "  if (Math.abs(Date.now() / 1000 - Number(stamp)) > 300) return false;",
    '  const hmac = createHmac("sha256", secret).update(`${stamp}.${rawBody}`);',
    '  const expected = Buffer.from("v1=" + hmac.digest("hex"));',
    '  const given = Buffer.from(headers["x-pellmora-signature"] ?? "");',
    "  return given.length === expected.length && timingSafeEqual(given, expected);",
    "}",
  ];
}
