// The to-dos client: grows with the work area.
import type { Api } from "../../lib/api/client";

export function createTodosClient(api: Pick<Api, "call">) {
  void api;
  return {};
}

export type TodosClient = ReturnType<typeof createTodosClient>;
