// What the tray panel needs of the desktop app, as one value the page is given, so tests
// can hand it a fake.
import { emitTo, inDesktopShell, invoke, listen } from "../lib/native";

export interface TrayHost {
  /** False in a plain browser: nothing is fetched, listened to or reported. */
  readonly inShell: boolean;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Listens to an event on this window; returns the unsubscribe. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  emitTo(label: string, event: string, payload: unknown): Promise<void>;
}

export const nativeHost: TrayHost = {
  inShell: inDesktopShell,
  invoke: (cmd, args) => invoke(cmd, args),
  listen: (event, handler) => listen(event, (e) => handler(e.payload)),
  emitTo,
};

/** Where "tray_open_main" takes the main window; null only shows it. */
export type NavTarget =
  | { kind: "settings"; tab: "agents" | "computers" | "account" }
  | { kind: "workspace"; workspaceId: string }
  | { kind: "approvals" }
  | { kind: "agent"; agentId: string }
  | { kind: "conversation"; id: string | null }
  | { kind: "todos" };

/** What the main window is asked to decide on the server. */
export type TrayAction =
  | { type: "permission"; requestId: string; decision: "allow" | "deny" }
  | { type: "approval"; runId: string; approve: boolean };
