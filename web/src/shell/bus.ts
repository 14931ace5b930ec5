// The app bus: window events through which any part of the page asks the shell for something.
import type { FeedService } from "../integrations/feeds/services";

export const APP_BUS_EVENTS = [
  "pellmora:open-settings",
  "pellmora:open-conversation",
  "pellmora:open-search",
  "pellmora:jump",
  "pellmora:open-todos",
  "pellmora:open-files",
  "pellmora:open-knowledge",
  "pellmora:open-automations",
  "pellmora:open-app",
  "pellmora:open-scheduled",
  "pellmora:new-agent",
  "pellmora:room-github",
  "pellmora:share-files",
  "pellmora:files-dropped",
  "pellmora:file-previews",
  "pellmora:appearance",
  "pellmora:block-answer",
  "pellmora:sidebar-width",
  "pellmora:create-room",
  "pellmora:browse-rooms",
  "pellmora:new-message",
  "pellmora:archived-conversations",
  "pellmora:set-status",
] as const;
export type AppBusEvent = (typeof APP_BUS_EVENTS)[number];

/**
 * The services a room can follow; each has its own "pellmora:room-{service}" event. GitHub, then
 * the feed services in their table's order, repeated here to keep the table out of the first
 * paint (a test holds the two together).
 */
export const FEED_SERVICES = [
  "github",
  "linear",
  "sentry",
  "pagerduty",
  "vercel",
  "jira",
  "stripe",
  "bitbucket",
] as const satisfies readonly ("github" | FeedService)[];

/** Feed follows use "pellmora:room-{service}", one event per service. */
export const roomServiceEvent = (service: string) => `pellmora:room-${service}`;

export interface SettingsTarget {
  tab: "profile" | "account" | "workspace" | "agents" | "computers";
  accountPart?: string;
  accountSection?: "ai-tools";
  workspaceSection?: string;
  /** An agent's id, "new" for the new-agent wizard or "directory" for the agent directory. */
  agentId?: string;
  /** A section of the agent's page. */
  agentTab?: string;
  /** With "new": the premade job whose set-up flow opens. */
  premade?: string;
  /** A text to find, or "part:{key}" to scroll to. */
  find?: string;
  /** Computers opens its add-a-computer flow. */
  addComputer?: boolean;
}

export function sendBus(name: string, detail?: unknown, win: Window = window): void {
  win.dispatchEvent(new CustomEvent(name, { detail }));
}

export function onBus<T = unknown>(
  name: string,
  listener: (detail: T) => void,
  win: Window = window,
): () => void {
  const handle = (event: Event) => listener((event as CustomEvent<T>).detail);
  win.addEventListener(name, handle);
  return () => win.removeEventListener(name, handle);
}

/** Opens Settings at the target from anywhere in the page. */
export function openSettings(target: SettingsTarget, win: Window = window): void {
  pendingSettings = target;
  sendBus("pellmora:open-settings", target, win);
}

// A request made before the workspace root listens is applied once when it mounts.
let pendingSettings: SettingsTarget | null = null;

/** The request the root has not seen yet, taken once. */
export function takePendingSettings(): SettingsTarget | null {
  const target = pendingSettings;
  pendingSettings = null;
  return target;
}

/** The root took the request through its listener. */
export function settingsRequestSeen(): void {
  pendingSettings = null;
}

/** "pellmora:open-conversation" carries {id} or the bare id. */
export function conversationIdOf(detail: unknown): string | null {
  if (typeof detail === "string") return detail || null;
  if (detail && typeof detail === "object" && typeof (detail as { id?: unknown }).id === "string") {
    return (detail as { id: string }).id || null;
  }
  return null;
}
