// The chat's and the wizard's call hosts, built from the open call. The bars are their own
// chunk, fetched when a call first shows one.
import { useEffect, useMemo, type ReactNode } from "react";
import { lazyView } from "../../app/lazyView";
import { ChatCallHost, type ChatCallButtonProps, type ChatCallHostValue } from "../chat/callHost";
import { SetupCallHost, type SetupCallHostValue } from "../wizard/setupCallHost";
import { IconButton } from "../../ui";
import { callButtonLabel } from "../chat/logic";
import { useVoiceCalls } from "./VoiceCallProvider";
import { isOpen } from "./types";

const CallBar = lazyView(() => import("./CallBar").then((m) => m.CallBar));

function CallButton({ chat, agent, disabled }: ChatCallButtonProps) {
  const voice = useVoiceCalls();
  const enabled = !!voice?.status?.enabled;
  const load = voice?.loadAgentCalls;
  // Read again each time a chat shows it: its manager may have changed it since.
  useEffect(() => {
    if (enabled) load?.(agent.id);
  }, [enabled, load, agent.id]);
  // Hidden until known, so a button doesn't flash up for an agent that takes no calls.
  if (!voice || !enabled || voice.agentCalls.get(agent.id) !== true) return null;
  const view = voice.view;
  const here = !!view && isOpen(view) && view.roomId === chat.id;
  const name = agent.displayName || "the agent";
  return (
    <IconButton
      icon="phone"
      label={callButtonLabel(name, here)}
      aria-pressed={here}
      disabled={disabled || here}
      onClick={() => voice.callAgent(chat.id, agent.id, name)}
    />
  );
}

/** Fills the chat's and the wizard's call hosts; goes inside `VoiceCallProvider`. */
export function VoiceCallHosts({ children }: { children: ReactNode }) {
  const voice = useVoiceCalls();
  const view = voice?.view ?? null;
  const status = voice?.status ?? null;
  const startSetup = voice?.startSetup;
  const roomId = view?.roomId ?? null;
  const purpose = view?.purpose ?? null;
  const hasView = !!view;

  const chat = useMemo<ChatCallHostValue>(
    () => ({
      callButton: (props) => <CallButton {...props} />,
      callBar: (chatId) =>
        hasView && purpose === "chat" && roomId === chatId ? <CallBar /> : null,
    }),
    [hasView, purpose, roomId],
  );
  const setup = useMemo<SetupCallHostValue>(
    () => ({
      status: status ? { enabled: status.enabled, setupCalls: status.setupCalls } : null,
      startSetup,
      setupCallBar: () => (hasView && purpose === "setup" ? <CallBar compact /> : null),
    }),
    [status, startSetup, hasView, purpose],
  );
  return (
    <ChatCallHost.Provider value={chat}>
      <SetupCallHost.Provider value={setup}>{children}</SetupCallHost.Provider>
    </ChatCallHost.Provider>
  );
}
