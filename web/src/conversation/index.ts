// The conversation view and the pieces the thread panel shares with it.
export { createTypingTracker, typingPhrase, applyTypingEvent, sweepTyping } from "./typing";
export type { TypingTracker, TypingTimers, TypingMap } from "./typing";
export { TypingLine, useTypingMap, useTypingReport } from "./TypingLine";
export { WatchingBar, WatchingBarView, WATCHING_SENTENCE, noteSendable } from "./WatchingBar";
export { roomMentionAllowance } from "./allowance";
export { ConversationView, OFFLINE_PLACEHOLDER } from "./ConversationView";
export type { ConversationViewProps } from "./ConversationView";
export { useComposerActions } from "./useComposerActions";
export type { ComposerActions, ComposerActionsInput } from "./useComposerActions";
export {
  ConversationSlotsProvider,
  useConversationSlots,
  passesPrivateRoomCheck,
  isDeletedRelay,
} from "./slots";
export type * from "./slots";
export { MessageYourself, MessageYourselfHost } from "./MessageYourself";
export { ConnectionBar, ConnectionBarView } from "./ConnectionBar";
export { Intro } from "./Intro";
export { ParticipantsPopover, WatchingFaces, filterParticipants } from "./Participants";
export { BackgroundSwitch } from "./BackgroundSwitch";
export { RoomHeader, DmHeader } from "./Headers";
export {
  dmSubtitle,
  roomSubtitle,
  numberWord,
  peopleSummary,
  participantsOf,
  watchesOnly,
} from "./subtitles";
