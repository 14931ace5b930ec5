// The memory client: an agent's memories, the conversations it learned in, its numbers and
// the recall test, typed over the main REST client.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";
import type {
  AgentStats,
  Episode,
  EpisodeDetail,
  MemoryRecord,
  MemoryReview,
  MemoryScope,
  RecallAnswer,
  RecallQuestion,
  RememberBody,
} from "./types";

export type MemoryClient = ReturnType<typeof memoryClient>;

type MemoryApi = Pick<
  Api,
  | "call"
  | "memories"
  | "remember"
  | "reviewMemory"
  | "scopeMemory"
  | "flagMemory"
  | "testRecall"
  | "agentEpisodes"
  | "agentEpisode"
  | "agentStats"
>;

export function memoryClient(api: MemoryApi) {
  return {
    /** With `history`, replaced memories come too. */
    memories: (agentId: string, history = false) => api.memories<MemoryRecord[]>(agentId, history),
    remember: (agentId: string, body: RememberBody) =>
      api.remember<MemoryRecord>(agentId, { ...body }),
    /** `keepalive` lets it finish after the window closes. */
    forget: (agentId: string, memoryId: string, options: { keepalive?: boolean } = {}) =>
      api.call<unknown>(
        "DELETE",
        `/api/agents/${seg(agentId)}/memories/${seg(memoryId)}`,
        undefined,
        options,
      ),
    review: (agentId: string, memoryId: string, change: MemoryReview) =>
      api.reviewMemory<MemoryRecord>(agentId, memoryId, { ...change }),
    scope: (agentId: string, memoryId: string, scope: MemoryScope) =>
      api.scopeMemory<MemoryRecord>(agentId, memoryId, { scope }),
    flag: (agentId: string, memoryId: string) => api.flagMemory<MemoryRecord>(agentId, memoryId),
    testRecall: (agentId: string, question: RecallQuestion) =>
      api.testRecall<RecallAnswer>(agentId, { ...question }),
    episodes: (agentId: string) => api.agentEpisodes<Episode[]>(agentId),
    episode: (agentId: string, episodeId: string) =>
      api.agentEpisode<EpisodeDetail>(agentId, episodeId),
    stats: (agentId: string) => api.agentStats<AgentStats>(agentId),
  };
}

/** The memory client of the current account and workspace. */
export function useMemoryClient(): MemoryClient {
  const { api } = useWorkspace();
  return useMemo(() => memoryClient(api), [api]);
}
