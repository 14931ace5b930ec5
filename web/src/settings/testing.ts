// Navigation input for tests: a workspace with every optional section switched on or off.
import type { NavInput } from "./nav";

export const ALL_FEATURES = [
  "agent-memory",
  "voice",
  "huddles",
  "api-tokens",
  "connections",
  "bots",
  "knowledge",
  "usage",
  "files-share",
  "audit",
];

export function navInput(over: Partial<NavInput> = {}): NavInput {
  return {
    features: ALL_FEATURES,
    capabilities: { files: true, mail: false, voice: true, huddles: false, publicLinks: true },
    isOwner: true,
    workspaceName: "Atlas",
    people: 4,
    agents: 2,
    computersOnline: 1,
    computersTotal: 3,
    ...over,
  };
}
