// What the rest of the client uses of Knowledge.
export {
  knowledgeClient,
  isVersionConflict,
  overviewError,
  DEFAULT_REVIEW_DAYS,
  SEARCH_LIMIT,
  type Bio,
  type BioSave,
  type EditPolicy,
  type Fact,
  type FactContext,
  type FactFields,
  type FactReview,
  type KnowledgeClient,
  type KnowledgeOverview,
  type KnowledgeSettings,
  type NewPage,
  type Page,
  type PageAnswer,
  type PageEdit,
  type PageKind,
  type PageSettingsChange,
  type PageSummary,
  type Proposal,
  type ReviewAction,
  type ReviewSend,
  type Revision,
  type SearchResult,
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
export {
  followLink,
  knownPages,
  linkClick,
  linkPages,
  pageResolver,
  pageWithSlug,
  NEW_PAGE_PREFIX,
  PAGE_LINK_PREFIX,
  type LinkActions,
  type LinkClick,
  type LinkablePage,
} from "./links";
export { parseTags, MAX_TAGS, MAX_TAG_LENGTH } from "./tags";
export { relativeDays } from "./days";
export {
  lineDiff,
  CONTEXT_LINES,
  MAX_DIFF_CELLS,
  NO_CHANGES,
  type DiffLine,
  type LineDiff,
} from "./diff";
export {
  bioExcerpt,
  duePages,
  headerSummary,
  listSections,
  peopleRows,
  snippetParts,
  topicPages,
  type ListFilter,
  type ListSections,
  type Person,
  type PersonRow,
} from "./list";
