// Voice calls with agents: what other areas use.
export {
  VoiceCallProvider,
  useVoice,
  useVoiceCalls,
  type HuddleHook,
  type VoiceCallValue,
} from "./VoiceCallProvider";
export { VoiceCallHosts } from "./hosts";
export {
  VoiceCallRoot,
  CallDockHost,
  voiceCallSpecial,
  callNoteFooter,
  callsSection,
} from "./plug";
export { createVoiceApi, type VoiceApi } from "./client";
export {
  openVoiceLink,
  browserLinkEnv,
  type VoiceLink,
  type LinkEnv,
  type LinkOptions,
  type ConnectInfo,
} from "./link";
export {
  readVoiceEvent,
  toolArgs,
  toolAnswerEvent,
  systemMessageEvent,
  RESPONSE_EVENT,
  type VoiceEvent,
} from "./events";
export { TurnBook, sentTurn } from "./turns";
export {
  listenTo,
  readListenEvent,
  SpeakerCollector,
  LineQueue,
  type Listening,
  type ReadyLine,
} from "./listening";
export type * from "./types";
