// The huddle in the sidebar while its window isn't floating over the page: where it is, who
// is in it, its status and the few controls that need no menu.
import { useEffect, useState } from "react";
import { desktop } from "../../desktop";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { joinNames } from "../../lib/live/lookups";
import { probeMedia } from "../../lib/media";
import { Button, Icon, IconButton } from "../../ui";
import { Faces } from "../faces/Faces";
import type { MediaView } from "../media/view";
import { shortcutLabels, useHuddlesMaybe, type HuddlesValue } from "../provider";
import { huddleElapsed, huddlePlace } from "../texts";
import type { Huddle } from "../types";
import { KnockPanel } from "./KnockPanel";
import { useStatusLine } from "./status";
import "./bar.css";

/** The bar shows while the window doesn't float open in the page: hidden, or in a pop-out. */
export function barShown(
  huddles: Pick<HuddlesValue, "current" | "media" | "windowOpen" | "ownWindow"> | null,
): boolean {
  if (!huddles?.current || !huddles.media) return false;
  return !huddles.windowOpen || huddles.ownWindow !== null;
}

/** Where the current huddle is, as its texts name it. */
export function useCurrentPlace(current: Huddle | null): string {
  const live = useLiveWorkspace();
  const roomId = current?.roomId;
  const room = useLive(
    (s) => (roomId ? s.conversations.get(roomId) : undefined),
    Object.is,
    roomId,
  );
  const members = useLive((s) => s.members);
  return huddlePlace(current, room, members, live.viewer.memberId);
}

function useElapsed(huddle: Huddle): string {
  const [now, setNow] = useState(() => new Date());
  const live = huddle.status === "live";
  useEffect(() => {
    if (!live) return;
    const tick = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(tick);
  }, [live]);
  return huddleElapsed(huddle, now);
}

const CAMERA_NEEDS_SERVER =
  "Cameras need a newer Pellmora server. Ask whoever runs yours to update it.";
const SCREEN_NEEDS_SERVER =
  "Screen sharing needs a newer Pellmora server. Ask whoever runs yours to update it.";

function cameraLabel(view: MediaView | null): string {
  if (view?.cameraOn) return "Turn off your camera";
  return view && !view.allowed.camera ? CAMERA_NEEDS_SERVER : "Turn on your camera";
}

export function screenButton(view: MediaView | null): { label: string; disabled: boolean } {
  if (view?.sharing) return { label: "Stop sharing your screen", disabled: false };
  if (view && !view.allowed.screen) return { label: SCREEN_NEEDS_SERVER, disabled: true };
  const remote = view?.videos.filter((v) => v.source === "screen" && !v.local).length ?? 0;
  if (remote >= 2) return { label: "Two people are sharing already", disabled: true };
  return { label: "Share your screen", disabled: view?.phase !== "live" };
}

function MicButton({ huddles }: { huddles: HuddlesValue }) {
  const muted = huddles.view?.muted ?? false;
  const shortcut = shortcutLabels(desktop.platform).mute;
  return (
    <IconButton
      icon={muted ? "mic-off" : "mic"}
      label={muted ? `Unmute (${shortcut})` : `Mute (${shortcut})`}
      size="sm"
      onDark
      aria-pressed={muted}
      className={`hw-bar__mic${muted ? " hw-bar__mic--off" : ""}`}
      onClick={() => huddles.setMuted(!muted)}
    />
  );
}

export function HuddleBar({ rail }: { rail: boolean }) {
  const huddles = useHuddlesMaybe();
  if (!huddles || !barShown(huddles) || !huddles.current) return null;
  return rail ? (
    <RailBar huddles={huddles} current={huddles.current} />
  ) : (
    <FullBar huddles={huddles} current={huddles.current} />
  );
}

interface BarProps {
  huddles: HuddlesValue;
  current: Huddle;
}

function openTitle(huddles: HuddlesValue): string {
  return huddles.ownWindow ? "Show the huddle window" : "Open the huddle window";
}

function RailBar({ huddles, current }: BarProps) {
  const place = useCurrentPlace(current);
  const speaking = (huddles.view?.speaking.length ?? 0) > 0;
  const label = `Huddle in ${place}${speaking ? ", someone is speaking" : ""}`;
  return (
    <div className="hw-bar hw-bar--rail">
      <button
        type="button"
        className={`hw-bar__rail-button${speaking ? " hw-bar__rail-button--speaking" : ""}`}
        aria-label={label}
        title={label}
        onClick={() => huddles.showWindow()}
      >
        <Icon name="headphones" size={18} />
      </button>
      <MicButton huddles={huddles} />
    </div>
  );
}

function FullBar({ huddles, current }: BarProps) {
  const place = useCurrentPlace(current);
  const elapsed = useElapsed(current);
  const status = useStatusLine();
  const view = huddles.view;
  const live = view?.phase === "live";
  const guests = current.webGuests ?? [];
  const shortcut = shortcutLabels(desktop.platform).huddle;
  const screen = screenButton(view);
  const cameraOn = view?.cameraOn ?? false;
  const title = openTitle(huddles);
  return (
    <section className="hw-bar" aria-label={`Huddle in ${place}`}>
      <KnockPanel compact />
      <div className="hw-bar__top">
        <button
          type="button"
          className="hw-bar__place"
          title={title}
          onClick={() => huddles.showWindow()}
        >
          <span className="hw-bar__live" aria-hidden="true" />
          <Icon name="headphones" size={14} />
          <span className="hw-bar__where">{place}</span>
        </button>
        <span className="hw-bar__elapsed">{elapsed}</span>
      </div>
      <div className="hw-bar__people">
        <Faces
          memberIds={current.participants.map((p) => p.memberId)}
          view={view}
          max={6}
          size={26}
        />
        {guests.length > 0 && (
          <span
            className="hw-bar__guests"
            title={`Through the link: ${joinNames(guests.map((g) => g.name))}`}
          >
            +{guests.length} {guests.length === 1 ? "guest" : "guests"}
          </span>
        )}
      </div>
      {status && (
        <p className={`hw-bar__status hw-bar__status--${status.tone}`} role="status">
          {status.text}
          {status.stay && (
            <button type="button" className="hw-bar__stay" onClick={huddles.stayAlone}>
              Stay
            </button>
          )}
        </p>
      )}
      <div className="hw-bar__controls">
        <MicButton huddles={huddles} />
        <IconButton
          icon={cameraOn ? "video" : "video-off"}
          label={cameraLabel(view)}
          size="sm"
          onDark
          aria-pressed={cameraOn}
          disabled={!cameraOn && (!live || !view?.allowed.camera)}
          onClick={() => huddles.setCamera(!cameraOn)}
        />
        {probeMedia().screen && (
          <IconButton
            icon={view?.sharing ? "screen-share-off" : "screen-share"}
            label={screen.label}
            size="sm"
            onDark
            aria-pressed={view?.sharing ?? false}
            disabled={screen.disabled}
            onClick={() => huddles.setSharing(!view?.sharing)}
          />
        )}
        <IconButton
          icon="maximize-2"
          label={title}
          size="sm"
          onDark
          onClick={() => huddles.showWindow()}
        />
        <Button
          variant="danger"
          size="sm"
          className="hw-bar__leave"
          title={`Leave the huddle (${shortcut})`}
          onClick={huddles.leave}
        >
          Leave
        </Button>
      </div>
    </section>
  );
}
