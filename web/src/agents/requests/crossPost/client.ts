// The cross-posts client: the requester's answer to an agent asking to post elsewhere.
import { useMemo } from "react";
import type { Api } from "../../../lib/api/client";
import { seg } from "../../../lib/api/request";
import { useLiveWorkspace } from "../../../lib/live";
import type { CrossPost } from "./phrases";

export type CrossPostsClient = ReturnType<typeof crossPostsClient>;

export function crossPostsClient(api: Pick<Api, "call">) {
  return {
    confirm: (id: string, post: boolean) =>
      api.call<CrossPost>("POST", `/api/cross-posts/${seg(id)}/confirm`, { post }),
  };
}

export function useCrossPostsClient(): CrossPostsClient {
  const api = useLiveWorkspace().api;
  return useMemo(() => crossPostsClient(api), [api]);
}
