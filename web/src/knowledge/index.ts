// What the rest of the client uses of Knowledge.
export {
  knowledgeClient,
  type KnowledgeClient,
  type KnowledgeOverview,
  type NewPage,
  type PageSummary,
} from "./client";
export {
  useKnowledgeOverview,
  overviewStoreFor,
  createOverviewStore,
  type OverviewStore,
} from "./store";
export {
  openKnowledge,
  takeKnowledgeTarget,
  OPEN_KNOWLEDGE_EVENT,
  type KnowledgeTarget,
  type PendingKnowledge,
} from "./opener";
