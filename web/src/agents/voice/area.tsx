// What voice calls add: the provider (a call first takes the user out of a huddle, so the
// huddles sit inside it), the floating dock, the call card and note on messages, and the
// agent's Calls section.
import type { Area } from "../../app/plug";
import {
  CallDockHost,
  VoiceCallRoot,
  callNoteFooter,
  callsSection,
  voiceCallSpecial,
} from "./plug";

export const voiceArea: Area = {
  name: "voice",
  providers: { voiceCalls: VoiceCallRoot },
  hosts: [CallDockHost],
  messageSlots: { special: { voiceCall: voiceCallSpecial }, footer: [callNoteFooter] },
  agentSections: { calls: callsSection },
};
