// Suggestions while typing: @mentions, #rooms and :emoji:.
export {
  useSuggestions,
  queryAt,
  suggestionItems,
  type Suggestions,
  type SuggestionSources,
  type SuggestionItem,
} from "./useSuggestions";
export { findQuery, LOOK_BACK, type QueryKind, type SuggestionQuery } from "./query";
export { rankMembers, rankRooms, roomWord, SUGGESTION_LIMIT, type RoomWord } from "./rank";
