// The agent bridge for the huddles' extensions.
import type { AgentBridge, BridgeParams } from "../extensions";
import { HuddleAgentBridge, type BridgeEnv } from "./bridge";
import { audioMixer, livekitRoom, realClock } from "./browser";

export type BridgeServices = Pick<BridgeEnv, "refusal" | "openLink">;

export function createBridgeFactory(services: BridgeServices): (p: BridgeParams) => AgentBridge {
  return (params) =>
    new HuddleAgentBridge(params, {
      ...services,
      createMixer: audioMixer,
      createRoom: livekitRoom,
      clock: realClock,
      log: (message) => console.error(message),
    });
}
