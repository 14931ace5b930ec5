// Which hub belongs to which media connection. The hub's code arrives in its own chunk after
// the connection is made, so views also listen for hubs being bound.
import type { DrawHub } from "./hub";

const hubs = new WeakMap<object, DrawHub>();
const listeners = new Set<() => void>();

export function registerHub(media: object, hub: DrawHub): void {
  hubs.set(media, hub);
  for (const listener of [...listeners]) listener();
}

export function hubOf(media: object | null | undefined): DrawHub | null {
  return (media && hubs.get(media)) ?? null;
}

export function subscribeHubs(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
