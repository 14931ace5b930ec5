// The floating way back to an open call while no call bar is on screen.
import "./voice.css";
import { useRef } from "react";
import { sendBus } from "../../shell/bus";
import { AgentPortrait, Icon, IconButton } from "../../ui";
import { useSecondTick } from "../runs/useSecondTick";
import { clockText } from "./phrases";
import { elapsedSeconds } from "./surfaces";
import { useLevels } from "./useLevels";
import { useVoiceCalls } from "./VoiceCallProvider";
import { isOpen } from "./types";

export function CallDock() {
  const voice = useVoiceCalls();
  const ref = useRef<HTMLDivElement>(null);
  const view = voice?.view ?? null;
  const live = view?.phase === "live";
  const shown = !!voice && !!view && isOpen(view) && voice.surfaces === 0;
  const now = useSecondTick(ref, shown && live);
  useLevels(ref, voice?.session ?? null, shown && live, true);
  if (!shown || !view) return null;
  const roomId = view.roomId;
  return (
    <div ref={ref} className="pm-call-dock" data-phase={view.phase} role="region" aria-label="Call">
      <button
        type="button"
        className="pm-call-dock__back"
        aria-label="Back to the call's chat"
        title="Back to the call's chat"
        disabled={!roomId}
        onClick={() => roomId && sendBus("pellmora:open-conversation", { id: roomId })}
      >
        {view.purpose === "setup" || !view.agentId ? (
          <Icon name="phone" size={18} />
        ) : (
          <AgentPortrait identity={view.agentId} size={26} />
        )}
        <span className="pm-call-dock__name">
          {view.purpose === "setup" ? "Setup call" : view.agentName}
        </span>
        <span className="pm-call-dock__time">
          {live ? clockText(elapsedSeconds(view.connectedAt, now)) : "Connecting…"}
        </span>
      </button>
      <IconButton
        icon={view.muted ? "mic-off" : "mic"}
        label={view.muted ? "Unmute" : "Mute"}
        aria-pressed={view.muted}
        disabled={!live}
        onClick={() => voice.setMuted(!view.muted)}
      />
      <IconButton
        icon="phone-off"
        label="End the call"
        disabled={view.phase === "ending"}
        onClick={voice.hangUp}
      />
    </div>
  );
}
