// What the Connections section needs of a feed's source before the panel's chunk comes: a
// missing service's defaults and the entry's status.
import type { FeedSource } from "./client";

/** What a service's source is before the server has one. */
export function emptySource(service: string): FeedSource {
  return {
    service,
    ready: false,
    enabled: true,
    secretSet: false,
    lastDeliveryAt: null,
    lastError: null,
    rooms: [],
    reachable: true,
    buttons: false,
  };
}

/** The Connections entry's status of a ready source. */
export function entryStatus(source: FeedSource): string {
  if (source.lastError) return "Last event turned away";
  if (source.lastDeliveryAt) return "Connected";
  return "Waiting for first event";
}
