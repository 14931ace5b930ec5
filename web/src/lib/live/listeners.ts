// The three listener sets feature areas subscribe to, and the order frames are routed in.
import type { LiveEvent } from "./types";

export type EventListener = (event: LiveEvent) => void;

/** Listeners that each get every event; one that throws is skipped, the others still run. */
export class ListenerSet {
  private listeners = new Set<EventListener>();

  add(listener: EventListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  emit(event: LiveEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        console.error(`Pellmora: a listener for "${event.type}" failed`, error);
      }
    }
  }
}

/** The event types this client asks the server for after "ready", in this order. */
export const ACCEPTED_EVENTS = [
  "knowledge.changed",
  "project.changed",
  "conversation.typing",
  "huddle.updated",
  "huddle.ringing",
  "huddle.ring_stopped",
  "huddle.left",
  "huddle.presence",
  "meeting.updated",
  "meeting.removed",
  "meeting.reminder",
  "message_action.answer",
] as const;

const ACCEPTED = new Set<string>(ACCEPTED_EVENTS);

export type Route = "app" | "accepted" | "store";

/** Where a workspace event goes: app listeners, accepted-event listeners, or the live store. */
export function routeOf(type: string): Route {
  if (type.startsWith("app.")) return "app";
  if (ACCEPTED.has(type)) return "accepted";
  return "store";
}
