// Test helpers: a relay with sensible defaults.
import type { Relay } from "./types";

export function makeRelay(over: Partial<Relay> = {}): Relay {
  return {
    id: "bot-1",
    name: "CI",
    handle: "ci",
    kind: "custom",
    description: "",
    disabled: false,
    createdBy: "u-1",
    source: null,
    rooms: [],
    permissions: ["post"],
    lastUsedAt: null,
    token: null,
    webhooks: [],
    eventUrl: null,
    events: [],
    signing: false,
    commands: [],
    messageActions: [],
    distributable: false,
    installUrl: null,
    installs: 0,
    ...over,
  };
}
