// The GitHub App panel's rules: the wait for GitHub after "Connect GitHub" or "Add an account",
// and the words its toasts and counts use.
import type { GithubInstallationRemoved, GithubSettings } from "../client";

export type WaitKind = "create" | "install";

export const WAIT_POLL_MS = 3_000;
export const WAIT_LIMIT_MS = 15 * 60 * 1_000;

/** What changes when GitHub finishes: the verification time and where the app is installed. */
export function fingerprint(settings: GithubSettings): string {
  const ids = (settings.installations ?? []).map((i) => i.id).sort((a, b) => a - b);
  return `${settings.verifiedAt ?? ""}|${ids.join(",")}`;
}

/** "GitHub is connected on a, b." or, installed nowhere, "GitHub is connected." */
export function connectedToast(settings: GithubSettings): string {
  const accounts = (settings.installations ?? []).map((i) => i.account);
  return `GitHub is connected${accounts.length ? ` on ${accounts.join(", ")}` : ""}.`;
}

export type WaitStep =
  | { kind: "same" }
  /** The app was made but is installed nowhere: wait for the install from here. */
  | { kind: "install"; fingerprint: string }
  | { kind: "done"; toast: string };

/** What one poll's settings mean for a wait that started at `start`. */
export function waitStep(kind: WaitKind, start: string, settings: GithubSettings): WaitStep {
  const now = fingerprint(settings);
  if (now === start) return { kind: "same" };
  const nowhere = !settings.installations || settings.installations.length === 0;
  if (kind === "create" && settings.verifiedAt && nowhere) {
    return { kind: "install", fingerprint: now };
  }
  return { kind: "done", toast: connectedToast(settings) };
}

export interface GithubWaitOptions {
  kind: WaitKind;
  /** The fingerprint taken as the wait began. */
  start: string;
  load(): Promise<GithubSettings>;
  /** The app was made: the wait goes on, for the install. */
  onInstall(): void;
  onDone(toast: string): void;
  /** Ran out of time; nothing is said. */
  onGiveUp(): void;
  now?: () => number;
}

export interface GithubWait {
  stop(): void;
}

/**
 * Reloads the settings every 3 seconds until they change, for at most 15 minutes. After
 * `stop` (or the end), an answer still on its way does nothing.
 */
export function waitForGithub(options: GithubWaitOptions): GithubWait {
  const now = options.now ?? Date.now;
  const until = now() + WAIT_LIMIT_MS;
  let kind = options.kind;
  let start = options.start;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const stop = () => {
    stopped = true;
    if (timer) clearTimeout(timer);
    timer = null;
  };
  const next = () => {
    if (stopped) return;
    if (now() >= until) {
      stop();
      options.onGiveUp();
      return;
    }
    timer = setTimeout(() => void tick(), WAIT_POLL_MS);
  };
  const tick = async () => {
    timer = null;
    let settings: GithubSettings;
    try {
      settings = await options.load();
    } catch {
      // A failed poll is tried again on the next beat.
      return next();
    }
    if (stopped) return;
    const step = waitStep(kind, start, settings);
    if (step.kind === "install") {
      kind = "install";
      start = step.fingerprint;
      options.onInstall();
    } else if (step.kind === "done") {
      stop();
      options.onDone(step.toast);
      return;
    }
    next();
  };
  next();
  return { stop };
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** What "Remove" on an installation toasts. */
export function removedToast(account: string, answer: GithubInstallationRemoved): string {
  const rooms = answer.removed > 0;
  const stopped = rooms
    ? `: ${answer.removed} ${plural(answer.removed, "room stopped", "rooms stopped")} following its repositories`
    : "";
  const kept = answer.keptOnGithub
    ? " It stays installed on GitHub: another workspace uses the same app."
    : "";
  return `${account} removed${stopped}.${kept}`;
}

/** "Reminded 2 people" */
export const remindedToast = (sent: number) =>
  `Reminded ${sent} ${plural(sent, "person", "people")}`;

/** "the 1 person" / "the 3 people", in "Remind them"'s question. */
export const remindQuestion = (k: number) =>
  `Send a direct message from you to ${k === 1 ? "the 1 person" : `the ${k} people`} who haven't connected, asking them to?`;

export { plural };

/** The host of a webhook address, for the reachability warning. */
export function hostOf(address: string): string {
  try {
    return new URL(address).host || address;
  } catch {
    return address;
  }
}

/** "App ID" holds digits only. */
export const appIdText = (text: string) => text.replace(/\D+/g, "");
