// The stand-ins client: grows with the agents area.
import type { Api } from "../../lib/api/client";

export function createStandinsClient(api: Pick<Api, "call">) {
  void api;
  return {};
}

export type StandinsClient = ReturnType<typeof createStandinsClient>;
