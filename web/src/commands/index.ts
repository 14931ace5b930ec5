// Slash commands: recognising them, reading their arguments and dates, the catalogue, the
// menu's order and running them. The built-ins are in builtin/, the menu and panels in ui/.
export {
  classify,
  liveParse,
  findCommand,
  usage,
  type Classified,
  type LiveParse,
} from "./classify";
export {
  tokenize,
  joinTokens,
  mentionOf,
  takeMention,
  afterWords,
  beforeWords,
  type MentionRead,
  type TakenMention,
} from "./tokens";
export {
  timeOfDay,
  parseMoment,
  withDefaultHour,
  momentPhrase,
  dateAtEnd,
  dateAtStart,
  words,
  WEEKDAY_NUMBERS,
  type ClockTime,
  type MomentOptions,
} from "./dates";
export { RESERVED_NAMES, COMMAND_ORDER, GROUP_ORDER, GROUP_LABELS, COMMAND_NAME } from "./names";
export {
  CATALOGUE_LIFETIME_MS,
  catalogueKey,
  ensureCatalogue,
  reloadCatalogue,
  readCatalogue,
  useCatalogue,
} from "./workspaceCatalogue";
export { mergeCatalogue, type MergeLookups } from "./merge";
export { menuEntries, helpGroups, availabilityOf, type MenuEntry, type HelpGroup } from "./rank";
export { runCommand, FAILED } from "./run";
export * from "./types";
// Last: the built-ins it pulls in import this index, so everything above is ready for them.
export { useSlashSetup, placeOf, loadBuiltins } from "./setup";
