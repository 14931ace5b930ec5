// The settings navigation: which entries exist, how they group, which pages merge into one
// entry, and which entry a settings target opens.
import type { IconName } from "../ui";
import type { SettingsTarget as ShellSettingsTarget } from "../shell/bus";
import { FEED_SERVICES } from "../shell/bus";

export type SettingsTab = ShellSettingsTarget["tab"];

/** Where Settings open; the app shell's own record. */
export type SettingsTarget = ShellSettingsTarget;

export type NavGroupId = "you" | "workspace" | "services" | "extend" | "oversight";
export type MetaTone = "count" | "on" | "off" | "warn";

export interface NavEntry {
  key: string;
  group: NavGroupId;
  label: string;
  icon: IconName;
  meta?: string;
  tone?: MetaTone;
  target: SettingsTarget;
  /** The key of the part shown under this entry's own page, when merged. */
  second?: string;
}

export interface NavGroup {
  id: NavGroupId;
  title: string;
  entries: NavEntry[];
}

export const ACCOUNT_PARTS: readonly { id: string; label: string; icon: IconName }[] = [
  { id: "you", label: "Signed in", icon: "user" },
  { id: "notifications", label: "Notifications", icon: "bell" },
  { id: "appearance", label: "Appearance", icon: "palette" },
  { id: "messages", label: "Messages & media", icon: "message-square" },
  { id: "accessibility", label: "Accessibility", icon: "accessibility" },
  { id: "ai", label: "AI tools and tokens", icon: "key-round" },
  { id: "device", label: "This device", icon: "laptop" },
  { id: "usage", label: "Your usage", icon: "chart-column" },
];

type Badge = "people" | "emoji" | { capability: string };

interface WorkspaceSection {
  id: string;
  label: string;
  icon: IconName;
  feature?: string;
  ownersOnly?: boolean;
  badge?: Badge;
}

export const WORKSPACE_SECTIONS: readonly WorkspaceSection[] = [
  { id: "overview", label: "Overview", icon: "info" },
  { id: "members", label: "Members", icon: "users", badge: "people" },
  { id: "invitations", label: "Invitations", icon: "user-plus" },
  { id: "storage", label: "File storage", icon: "hard-drive", badge: { capability: "files" } },
  { id: "email", label: "Email", icon: "mail", badge: { capability: "mail" } },
  { id: "transcription", label: "Transcription", icon: "captions" },
  { id: "memory", label: "Memory", icon: "brain", feature: "agent-memory" },
  {
    id: "voice",
    label: "Voice calls",
    icon: "phone",
    feature: "voice",
    badge: { capability: "voice" },
  },
  {
    id: "huddles",
    label: "Huddles",
    icon: "headphones",
    feature: "huddles",
    badge: { capability: "huddles" },
  },
  { id: "emoji", label: "Custom emoji", icon: "smile", badge: "emoji" },
  { id: "skills", label: "Skills", icon: "lightbulb" },
  { id: "commands", label: "Commands", icon: "terminal" },
  { id: "api", label: "API tokens", icon: "key-round", feature: "api-tokens" },
  { id: "connections", label: "Connections", icon: "plug-zap", feature: "connections" },
  { id: "bots", label: "Relays", icon: "webhook", feature: "bots" },
  { id: "knowledge", label: "Knowledge", icon: "book-open", feature: "knowledge" },
  { id: "usage", label: "Usage", icon: "chart-column", feature: "usage", ownersOnly: true },
  {
    id: "links",
    label: "Public links",
    icon: "globe",
    feature: "files-share",
    badge: { capability: "publicLinks" },
  },
  { id: "audit", label: "Audit and pause", icon: "history", feature: "audit" },
];

/** Sections that open "connections" instead. */
const CONNECTION_ALIASES = new Set<string>(FEED_SERVICES);

const SECTION_GROUP: Record<string, NavGroupId> = {
  storage: "services",
  email: "services",
  transcription: "services",
  voice: "services",
  huddles: "services",
  usage: "oversight",
  links: "oversight",
  audit: "oversight",
  overview: "workspace",
  members: "workspace",
  invitations: "workspace",
};

/** First key, second key, the merged entry's label. */
export const MERGED_PAIRS: readonly (readonly [string, string, string])[] = [
  ["profile", "account:you", "Profile & account"],
  ["account:appearance", "account:messages", "Appearance"],
  ["account:ai", "account:usage", "AI tools & usage"],
  ["workspace:members", "workspace:invitations", "Members & invites"],
  ["workspace:storage", "workspace:email", "Storage & email"],
  ["workspace:voice", "workspace:huddles", "Calls & huddles"],
  ["workspace:skills", "workspace:commands", "Skills & commands"],
  ["workspace:connections", "workspace:bots", "Connections & Relays"],
];

/** The titles of the parts shown second in a merged entry. */
export const SECOND_PART_TITLES: Readonly<Record<string, string>> = {
  "account:you": "Signed in",
  "account:messages": "Messages & media",
  "account:usage": "Your usage",
  "workspace:invitations": "Invitations",
  "workspace:email": "Email",
  "workspace:huddles": "Huddles",
  "workspace:commands": "Commands",
  "workspace:bots": "Relays",
};

export interface NavInput {
  features: readonly string[];
  capabilities: Readonly<Record<string, unknown>>;
  isOwner: boolean;
  workspaceName: string;
  /** People in the workspace, for the members badge. */
  people?: number;
  /** Custom emoji, for the emoji badge, when known. */
  emoji?: number;
  /** Agents the viewer owns or may use. */
  agents: number;
  computersOnline: number;
  computersTotal: number;
}

export function workspaceSectionsFor(input: NavInput): WorkspaceSection[] {
  const has = (f: string) => input.features.includes(f);
  return WORKSPACE_SECTIONS.filter((s) => {
    if (s.feature && !has(s.feature)) return false;
    if (s.id === "bots") return input.isOwner || has("relay-dms");
    if (s.ownersOnly) return input.isOwner;
    return true;
  });
}

function badgeOf(badge: Badge | undefined, input: NavInput): Pick<NavEntry, "meta" | "tone"> {
  if (badge === "people")
    return input.people === undefined ? {} : { meta: String(input.people), tone: "count" };
  if (badge === "emoji")
    return input.emoji === undefined ? {} : { meta: String(input.emoji), tone: "count" };
  if (badge) {
    const on = input.capabilities[badge.capability] === true;
    return { meta: on ? "On" : "Off", tone: on ? "on" : "off" };
  }
  return {};
}

/** Every navigation entry before merging, in navigation order. */
export function buildEntries(input: NavInput): NavEntry[] {
  const entries: NavEntry[] = [
    { key: "profile", group: "you", label: "Profile", icon: "user", target: { tab: "profile" } },
  ];
  for (const part of ACCOUNT_PARTS) {
    if (part.id === "usage" && !input.features.includes("usage")) continue;
    entries.push({
      key: `account:${part.id}`,
      group: "you",
      label: part.label,
      icon: part.icon,
      target: { tab: "account", accountPart: part.id },
    });
  }
  for (const s of workspaceSectionsFor(input)) {
    entries.push({
      key: `workspace:${s.id}`,
      group: SECTION_GROUP[s.id] ?? "extend",
      label: s.label,
      icon: s.icon,
      target: { tab: "workspace", workspaceSection: s.id },
      ...badgeOf(s.badge, input),
    });
    if (s.id === "invitations") {
      const anyOnline = input.computersOnline > 0;
      entries.push(
        {
          key: "agents",
          group: "workspace",
          label: "Agents",
          icon: "bot",
          meta: String(input.agents),
          tone: "count",
          target: { tab: "agents" },
        },
        {
          key: "computers",
          group: "workspace",
          label: "Computers",
          icon: "laptop",
          meta: `${input.computersOnline}/${input.computersTotal}`,
          tone: anyOnline ? "on" : "off",
          target: { tab: "computers" },
        },
      );
    }
  }
  return entries;
}

/** Folds each pair's second entry into its first; a lone half keeps its own label. */
export function mergeEntries(entries: readonly NavEntry[]): NavEntry[] {
  const keys = new Set(entries.map((e) => e.key));
  const folded = new Set<string>();
  const byFirst = new Map<string, readonly [string, string, string]>();
  for (const pair of MERGED_PAIRS) {
    if (keys.has(pair[0]) && keys.has(pair[1])) {
      byFirst.set(pair[0], pair);
      folded.add(pair[1]);
    }
  }
  const out: NavEntry[] = [];
  for (const e of entries) {
    if (folded.has(e.key)) continue;
    const pair = byFirst.get(e.key);
    if (!pair) {
      out.push(e);
      continue;
    }
    const merged: NavEntry = { ...e, label: pair[2], second: pair[1] };
    if (merged.tone === "on" || merged.tone === "off") {
      delete merged.meta;
      delete merged.tone;
    }
    out.push(merged);
  }
  return out;
}

export function groupTitle(id: NavGroupId, workspaceName: string): string {
  switch (id) {
    case "you":
      return "Your account";
    case "workspace":
      return workspaceName;
    case "services":
      return "Services";
    case "extend":
      return "Extend";
    case "oversight":
      return "Oversight";
  }
}

const GROUP_ORDER: readonly NavGroupId[] = ["you", "workspace", "services", "extend", "oversight"];

export function groupEntries(entries: readonly NavEntry[], workspaceName: string): NavGroup[] {
  return GROUP_ORDER.map((id) => ({
    id,
    title: groupTitle(id, workspaceName),
    entries: entries.filter((e) => e.group === id),
  })).filter((g) => g.entries.length > 0);
}

/** Reads the last open part of a section ("account" or "workspace"). */
export type StoredPart = (section: "account" | "workspace") => string | null;

export function sectionStorageKey(section: "account" | "workspace"): string {
  return `pellmora.section.${section}.v1`;
}

/**
 * The key of the page a target opens (before merging): an account part, a workspace section,
 * or the tab itself. A stored part counts only while it still exists.
 */
export function activeKey(
  target: SettingsTarget,
  entries: readonly NavEntry[],
  stored: StoredPart,
): string {
  const exists = (key: string) => entries.some((e) => e.key === key);
  const firstOf = (prefix: string) => entries.find((e) => e.key.startsWith(prefix))?.key;
  if (target.tab === "account") {
    if (target.accountSection === "ai-tools" && exists("account:ai")) return "account:ai";
    const asked = target.accountPart ? `account:${target.accountPart}` : null;
    if (asked && exists(asked)) return asked;
    const last = stored("account");
    if (last && exists(`account:${last}`)) return `account:${last}`;
    return firstOf("account:") ?? "profile";
  }
  if (target.tab === "workspace") {
    let section = target.workspaceSection;
    if (section && CONNECTION_ALIASES.has(section)) section = "connections";
    if (section && exists(`workspace:${section}`)) return `workspace:${section}`;
    const last = stored("workspace");
    if (last && exists(`workspace:${last}`)) return `workspace:${last}`;
    return firstOf("workspace:") ?? "profile";
  }
  return target.tab;
}

/** The shown entry holding a page key: the entry itself, or the merged entry it sits under. */
export function entryFor(key: string, shown: readonly NavEntry[]): NavEntry | undefined {
  return shown.find((e) => e.key === key || e.second === key);
}
