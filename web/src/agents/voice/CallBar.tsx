// The bar of the open call: in the agent's chat, and compact in the set-up wizard.
import "./voice.css";
import { useRef } from "react";
import { AgentPortrait, Button, Icon, Spinner } from "../../ui";
import { useSecondTick } from "../runs/useSecondTick";
import { ActionChips } from "./ActionChips";
import { clockText } from "./phrases";
import { barStatus, elapsedSeconds, minutesLeftText, shownActions } from "./surfaces";
import { useLevels } from "./useLevels";
import { useVoice } from "./VoiceCallProvider";
import { isOpen } from "./types";

export interface CallBarProps {
  /** The wizard's smaller bar. */
  compact?: boolean;
}

export function CallBar({ compact }: CallBarProps) {
  const voice = useVoice();
  voice.useSurface();
  const ref = useRef<HTMLDivElement>(null);
  const view = voice.view;
  const live = view?.phase === "live";
  const now = useSecondTick(ref, live || view?.phase === "ending");
  useLevels(ref, voice.session, live);
  if (!view) return null;
  const open = isOpen(view);
  const status = barStatus(view);
  const caption = view.turns.filter((t) => t.text).at(-1);
  return (
    <div
      ref={ref}
      className="pm-call-bar"
      data-compact={compact || undefined}
      data-phase={view.phase}
      role="region"
      aria-label="Call"
    >
      <div className="pm-call-bar__head">
        {view.purpose === "setup" || !view.agentId ? (
          <span className="pm-call-bar__glyph" style={{ width: 34, height: 34 }}>
            <Icon name="phone" size={18} />
          </span>
        ) : (
          <AgentPortrait identity={view.agentId} size={34} />
        )}
        <div className="pm-call-bar__text">
          <strong>{view.purpose === "setup" ? "Setup call" : `Call with ${view.agentName}`}</strong>
          {live && (
            <span
              className="pm-call-bar__clock"
              title={`Ends by itself at ${clockText(view.maxSeconds)}`}
            >
              {clockText(elapsedSeconds(view.connectedAt, now))}
              {minutesLeftText(view, now)}
            </span>
          )}
          <span className="pm-call-bar__status" role="status">
            {status.busy && <Spinner />} {status.text}
          </span>
        </div>
        <div className="pm-call-bar__controls">
          {open ? (
            <>
              <Button
                variant="secondary"
                size="sm"
                icon={view.muted ? "mic-off" : "mic"}
                disabled={!live}
                onClick={() => voice.setMuted(!view.muted)}
              >
                {view.muted ? "Unmute" : "Mute"}
              </Button>
              <Button
                variant="danger"
                size="sm"
                icon="phone-off"
                disabled={view.phase === "ending"}
                onClick={voice.hangUp}
              >
                End
              </Button>
            </>
          ) : (
            <Button variant="secondary" size="sm" onClick={voice.dismiss}>
              Close
            </Button>
          )}
        </div>
      </div>
      {caption && (
        <p className="pm-call-bar__caption" aria-live="polite">
          <span>{caption.role === "caller" ? "You" : view.agentName}</span> {caption.text}
        </p>
      )}
      <ActionChips actions={shownActions(view.actions, now)} />
    </div>
  );
}
