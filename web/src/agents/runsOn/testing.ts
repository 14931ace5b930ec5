// Fixtures for the Runs on tests: Scout on Nelka's laptop.
import { member } from "../../lib/live/testing";

/** Scout, Nelka's Claude Code agent on her laptop, with more agent fields as given. */
export const scoutOnLaptop = (agent: Record<string, unknown> = {}) =>
  member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: "m-me", gatewayId: "g-laptop", runtime: "claude-code", ...agent },
  });

/** Nelka's laptop, online, reporting `info`. */
export const laptopWith = (info: unknown) => ({
  id: "g-laptop",
  name: "Nelka's laptop",
  ownerMemberId: "m-me",
  online: true,
  info,
});
