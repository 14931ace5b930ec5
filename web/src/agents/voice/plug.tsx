// What voice calls plug into the workspace. Views are their own chunks, fetched on first use:
// nothing here draws on the first paint unless a call or a call card is there.
import type { ReactNode } from "react";
import { lazyView } from "../../app/lazyView";
import type { MessageRecord } from "../../messages/types";
import type { AgentSection } from "../settings/sections";
import { VoiceCallHosts } from "./hosts";
import { VoiceCallProvider, useVoiceCalls } from "./VoiceCallProvider";

const Dock = lazyView(() => import("./CallDock").then((m) => m.CallDock));
const Card = lazyView(() => import("./CallCard").then((m) => m.CallCard));
const Note = lazyView(() => import("./CallNote").then((m) => m.CallNote));
const Calls = lazyView(() => import("./CallsSection").then((m) => m.CallsSection));

/** The provider with the chat's and the wizard's call hosts inside it. */
export function VoiceCallRoot({ children }: { children: ReactNode }) {
  return (
    <VoiceCallProvider>
      <VoiceCallHosts>{children}</VoiceCallHosts>
    </VoiceCallProvider>
  );
}

/** The floating call dock; its chunk is fetched only once a call is open. */
export function CallDockHost() {
  return useVoiceCalls()?.view ? <Dock /> : null;
}

/** The message slot for `voiceCall` contents. */
export const voiceCallSpecial = (message: MessageRecord) => <Card message={message} />;

/** The footer item for messages asked by voice; the first of the footer. */
export const callNoteFooter = (message: MessageRecord) =>
  message.voice ? <Note message={message} /> : null;

/** The agent's "Calls" section. */
export const callsSection: Partial<AgentSection> = { view: Calls };
