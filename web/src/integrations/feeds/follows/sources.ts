// Which feed services the workspace has connected, for the Follows tab. A missing service
// counts as not connected.
import type { Api } from "../../../lib/api/client";

export type ReadyServices = ReadonlySet<string>;

export async function readyServices(api: Pick<Api, "call">): Promise<ReadyServices> {
  const answer = await api.call<unknown>("GET", "/api/workspace/feeds");
  const list = Array.isArray(answer)
    ? answer
    : ((answer as { sources?: unknown } | null)?.sources ?? []);
  const ready = new Set<string>();
  if (!Array.isArray(list)) return ready;
  for (const source of list as { service?: unknown; ready?: unknown }[]) {
    if (typeof source?.service === "string" && source.ready === true) ready.add(source.service);
  }
  return ready;
}
