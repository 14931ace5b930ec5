// What the Connections section works out on its own: its entries and their order, each
// entry's status and icon, a connection's chip and target, and who it may be granted to.
import type { BrandName, IconName } from "../../ui";
import { FEED_SERVICE_INFO, type FeedServiceInfo } from "../feeds/services";
import type { Connection, ConnectionsOverview, Template } from "./types";

/** The GitHub App's own tools: shown inside the GitHub entry, never as an integration. */
export const GITHUB_APP_TEMPLATE = "github-app";
export const GITHUB_TEMPLATE = "github";

export type Entry =
  | { key: string; kind: "github"; template: Template }
  | { key: string; kind: "feed"; service: FeedServiceInfo; template: Template | null }
  | { key: string; kind: "template"; template: Template }
  | { key: string; kind: "own"; connection: Connection }
  | { key: "new:mcp" | "new:api"; kind: "new"; newKind: "mcp" | "api" };

export interface EntryInput {
  overview: Pick<ConnectionsOverview, "templates" | "connections" | "canManage">;
  /** The workspace has the feature `feeds`. */
  feeds: boolean;
  services?: readonly FeedServiceInfo[];
}

export const templateKey = (id: string) => `t:${id}`;
export const connectionKey = (id: string) => `c:${id}`;

/** Templates whose connections show inside an integration rather than under "Your own". */
export function knownTemplates(templates: readonly Template[]): Set<string> {
  const ids = new Set(templates.map((t) => t.id));
  if (!ids.has(GITHUB_TEMPLATE)) ids.delete(GITHUB_APP_TEMPLATE);
  return ids;
}

export interface SectionEntries {
  integrations: Entry[];
  own: Entry[];
}

/** The integrations in the server's order with the GitHub and feed rules, then "Your own". */
export function sectionEntries({
  overview,
  feeds,
  services = FEED_SERVICE_INFO,
}: EntryInput): SectionEntries {
  const { templates, connections, canManage } = overview;
  const ids = new Set(templates.map((t) => t.id));
  const serviceOf = (id: string) => (feeds ? services.find((s) => s.name === id) : undefined);
  const bitbucket = serviceOf("bitbucket");
  const integrations: Entry[] = [];
  for (const template of templates) {
    if (template.id === GITHUB_APP_TEMPLATE) continue;
    const service = serviceOf(template.id);
    if (template.id === GITHUB_TEMPLATE) {
      integrations.push({ key: templateKey(template.id), kind: "github", template });
      if (bitbucket && !ids.has(bitbucket.name))
        integrations.push({
          key: templateKey(bitbucket.name),
          kind: "feed",
          service: bitbucket,
          template: null,
        });
    } else if (service) {
      integrations.push({ key: templateKey(template.id), kind: "feed", service, template });
    } else {
      integrations.push({ key: templateKey(template.id), kind: "template", template });
    }
  }
  if (feeds) {
    for (const service of services) {
      if (ids.has(service.name)) continue;
      if (service.name === "bitbucket" && ids.has(GITHUB_TEMPLATE)) continue;
      integrations.push({ key: templateKey(service.name), kind: "feed", service, template: null });
    }
  }
  const known = knownTemplates(templates);
  const own: Entry[] = connections
    .filter((c) => !c.template || !known.has(c.template))
    .map((connection) => ({ key: connectionKey(connection.id), kind: "own", connection }));
  if (canManage) {
    own.push({ key: "new:mcp", kind: "new", newKind: "mcp" });
    own.push({ key: "new:api", kind: "new", newKind: "api" });
  }
  return { integrations, own };
}

/** The connections made from one template. */
export const madeFrom = (connections: readonly Connection[], templateId: string) =>
  connections.filter((c) => c.template === templateId);

/** "Not connected", "Connected", "{n} connected" or "Off". */
export function connectionStatus(connections: readonly Pick<Connection, "enabled">[]): string {
  if (connections.length === 0) return "Not connected";
  const on = connections.filter((c) => c.enabled).length;
  if (on === 0) return "Off";
  return on === 1 ? "Connected" : `${on} connected`;
}

/** The badge's tone for a status. */
export function statusTone(status: string): "ok" | "neutral" | "warning" | "danger" {
  if (status === "Connected" || /^\d+ connected$/.test(status)) return "ok";
  if (status === "Last event turned away") return "danger";
  if (status === "Waiting for first event") return "warning";
  return "neutral";
}

const TEMPLATE_ICONS: Readonly<Record<string, IconName | BrandName>> = {
  github: "github",
  "github-app": "github",
  linear: "linear",
  notion: "notion",
  slack: "slack",
  "google-drive": "google-drive",
  postgres: "postgres",
  sentry: "sentry",
  filesystem: "folder",
};

const GITHUB_HOST = /^(?:[a-z0-9-]+\.)*(?:github\.com|githubcopilot\.com)$/i;

function onGithub(url: string | undefined): boolean {
  if (!url) return false;
  try {
    return GITHUB_HOST.test(new URL(url).hostname);
  } catch {
    return false;
  }
}

/** By template, else GitHub for its hosts, a globe for APIs, a terminal for commands. */
export function connectionIcon(c: {
  template?: string | null;
  kind?: Connection["kind"];
  transport?: Connection["transport"];
  url?: string;
}): IconName | BrandName {
  const byTemplate = c.template ? TEMPLATE_ICONS[c.template] : undefined;
  if (byTemplate) return byTemplate;
  if (onGithub(c.url)) return "github";
  if (c.kind === "api") return "globe";
  if (c.transport === "stdio") return "terminal";
  return "server";
}

/** A template's icon, drawn before anything is made from it. */
export const templateIcon = (t: Template) =>
  connectionIcon({ template: t.id, kind: "mcp", transport: t.transport, url: t.url });

/** "API", "MCP · command", "MCP · SSE" or "MCP · URL". */
export function kindChip(c: Pick<Connection, "kind" | "transport">): string {
  if (c.kind === "api") return "API";
  if (c.transport === "stdio") return "MCP · command";
  return c.transport === "sse" ? "MCP · SSE" : "MCP · URL";
}

/** The command line, or the URL. */
export function connectionTarget(c: Pick<Connection, "transport" | "command" | "args" | "url">) {
  if (c.transport === "stdio") return [c.command, ...(c.args ?? [])].filter(Boolean).join(" ");
  return c.url ?? "";
}

/** An address that may be opened: http(s) only. */
export function webAddress(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === "http:" || parsed.protocol === "https:" ? parsed.href : null;
  } catch {
    return null;
  }
}

export const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
