// What the feed panel shows for a source: its steps and their done marks, its status and badge,
// and the Connections entry's status. Kept apart from the panel so each rule is tested alone.
import { relativeTime } from "../../../lib/dates/phrases";
import type { FeedSource } from "../client";
import type { FeedServiceInfo } from "../services";

export type BadgeTone = "ok" | "danger" | "warning" | "neutral";

/** The owner pastes the service's secret; otherwise this server made it. */
export function pastesSecret(service: FeedServiceInfo, source: FeedSource): boolean {
  if (source.secretFrom) return source.secretFrom !== "pellmora";
  return !service.serverSecret;
}

/** Nothing was made yet: the first view. */
export function notMadeYet(source: FeedSource, shownUrl: string | null): boolean {
  return !shownUrl && !source.urlHint && !source.webhookUrl;
}

const arrived = (source: FeedSource) => !!source.lastDeliveryAt;

/** Ready, an event arrived and the last one wasn't turned away. */
export function isConnected(source: FeedSource): boolean {
  return source.ready && arrived(source) && !source.lastError;
}

export type StepKey = "add" | "paste" | "events";

export interface StepModel {
  key: StepKey;
  /** As the list numbers it. */
  number: number;
  title: string;
  done: boolean;
}

/** The numbered steps of connecting: the paste step only when the service makes the secret. */
export function connectSteps(
  service: FeedServiceInfo,
  source: FeedSource,
  showingUrl: boolean,
): StepModel[] {
  const { label } = service;
  const steps: Omit<StepModel, "number">[] = [
    {
      key: "add",
      title: `Add Pellmora in ${label}`,
      done: (source.ready && arrived(source)) || !showingUrl,
    },
  ];
  if (pastesSecret(service, source)) {
    steps.push({
      key: "paste",
      title: `Paste the ${service.secret.toLowerCase()} ${label} shows`,
      done: source.secretSet,
    });
  }
  const sending = source.ready && arrived(source);
  steps.push({
    key: "events",
    title: sending ? `${label} is sending events` : `Wait for ${label}'s first event`,
    done: sending && !source.lastError,
  });
  return steps.map((step, i) => ({ ...step, number: i + 1 }));
}

/** The status badge: its words and tone. */
export function statusBadge(source: FeedSource): { text: string; tone: BadgeTone } {
  if (!source.ready) return { text: "not connected", tone: "neutral" };
  if (source.lastError) return { text: "last event turned away", tone: "danger" };
  if (arrived(source)) return { text: "connected", tone: "ok" };
  return { text: "waiting for its first event", tone: "warning" };
}

/** "5 minutes ago"; "just now" within the minute. */
export function eventTime(at: string, now: Date = new Date()): string {
  const text = relativeTime(at, now);
  return text === "now" ? "just now" : text;
}

/** The line under "Status". */
export function statusLine(service: FeedServiceInfo, source: FeedSource, now?: Date): string {
  if (source.lastDeliveryAt) return `Last event ${eventTime(source.lastDeliveryAt, now)}`;
  return source.ready ? `Nothing from ${service.label} yet.` : "Not connected yet.";
}

/** A non-blank value, trimmed; null says there's nothing to send. */
export function toSend(value: string): string | null {
  const trimmed = value.trim();
  return trimmed ? trimmed : null;
}

/** A source as the section keeps it: the URL and secret of a connect stay with the panel. */
export function withoutShownOnce(source: FeedSource): FeedSource {
  const kept = { ...source };
  delete kept.webhookUrl;
  delete kept.signingSecret;
  return kept;
}
