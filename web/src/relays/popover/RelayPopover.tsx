// A relay's pop-over card: its face, name and handle, what it's for, whose it is, and a way to
// message it when it takes direct messages. It wears the profile card's look.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Badge, BotAvatar, Button } from "../../ui";
import { useOutsidePress } from "../../ui/popup";
import { relayList, type Relay } from "..";
import { useOpenRelayConversation } from "./open";
import { placeRelayPopover, RELAY_POPOVER_WIDTH } from "./placement";
import { relayPopoverTexts } from "./texts";
import "./popover.css";

export interface RelayPopoverProps {
  relayId: string;
  /** The name or face that opened it. */
  anchor: HTMLElement;
  onClose: () => void;
}

/** The relay from the list of relays; null when it isn't there, undefined while reading. */
function useListedRelay(relayId: string): Relay | null | undefined {
  const live = useLiveWorkspace();
  const workspace = useLive((s) => s.workspace);
  const [relay, setRelay] = useState<Relay | null | undefined>(undefined);
  useEffect(() => {
    let current = true;
    void relayList(live.api, workspace).then((list) => {
      if (current) setRelay(list.find((r) => r.id === relayId) ?? null);
    });
    return () => {
      current = false;
    };
  }, [live, workspace, relayId]);
  return relay;
}

export function RelayPopover({ relayId, anchor, onClose }: RelayPopoverProps) {
  const live = useLiveWorkspace();
  const relay = useListedRelay(relayId);
  const members = useLive((s) => s.members);
  const { open, busy } = useOpenRelayConversation();
  const cardRef = useRef<HTMLDivElement>(null);
  const anchorRef = useRef<HTMLElement>(anchor);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  // Only relays the list knows get a card.
  useEffect(() => {
    if (relay === null) onClose();
  }, [relay, onClose]);

  useLayoutEffect(() => {
    anchorRef.current = anchor;
    const card = cardRef.current;
    if (!card) return;
    const measure = () => {
      // The row it came from scrolled out of the list and was let go.
      if (!anchor.isConnected) {
        onClose();
        return;
      }
      const view = { width: window.innerWidth, height: window.innerHeight };
      setPlace(placeRelayPopover(anchor.getBoundingClientRect(), view, card.offsetHeight));
    };
    measure();
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(card);
    return () => {
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
      observer?.disconnect();
    };
  }, [anchor, relay, onClose]);

  // A press on the element itself is left to its click, which closes the card.
  const refs = useMemo(() => [anchorRef, cardRef], []);
  useOutsidePress(refs, true, onClose);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      // Escape belongs to the card before anything under it.
      event.preventDefault();
      event.stopImmediatePropagation();
      onClose();
      if (anchor.isConnected) anchor.focus();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [anchor, onClose]);

  // Focus waits until the card is placed: a hidden element can't take it.
  const placed = place !== null && !!relay;
  useEffect(() => {
    if (placed) cardRef.current?.focus();
  }, [placed]);

  if (!relay) return null;
  const { about, origin } = relayPopoverTexts(
    relay,
    live.viewer.memberId,
    (id) => members.get(id)?.displayName,
  );
  const message = async () => {
    if (await open(relay.id)) onClose();
  };
  return createPortal(
    <div
      ref={cardRef}
      className="pm-profile-card pm-profile-card--pop pm-relay-popover"
      role="dialog"
      aria-label={`${relay.name}, relay`}
      tabIndex={-1}
      style={{
        width: RELAY_POPOVER_WIDTH,
        left: place?.left ?? 0,
        top: place?.top ?? 0,
        visibility: place ? undefined : "hidden",
      }}
    >
      <div className="pm-profile-card__body">
        <div className="pm-relay-popover__head">
          <BotAvatar name={relay.name} kind={relay.kind} size={40} />
          <div>
            <div className="pm-profile-card__name">{relay.name}</div>
            <div className="pm-profile-card__handle">
              {relay.handle && <span>@{relay.handle}</span>}
              <Badge tone="neutral">relay</Badge>
            </div>
          </div>
        </div>
        <p className="pm-profile-card__about">{about}</p>
        {origin && <p className="pm-profile-card__about pm-profile-card__empty">{origin}</p>}
        {relay.takesDms && (
          <Button variant="primary" size="sm" disabled={busy} onClick={() => void message()}>
            Message
          </Button>
        )}
      </div>
    </div>,
    document.body,
  );
}
