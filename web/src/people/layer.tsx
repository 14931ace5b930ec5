// The people layer of the workspace: the presence snapshot, the profile card opened from any
// name or @mention, and the handle maps (photos, statuses) that avatars and badges read.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { lazyView } from "../app/lazyView";
import type { Member } from "../lib/api/types";
import { useConnection, useLive, useLiveWorkspace } from "../lib/live";
import { errorText } from "../lib/api/errors";
import { EmojiGlyph } from "../emoji";
import { registerHandlePhoto, useToast } from "../ui";
import { openSettings, sendBus } from "../shell/bus";
import { PresenceContext, PresenceSnapshot } from "./presence";
import { untilPhrase } from "./status";
import { StatusContext, useHandleStatus, useStatusMap } from "./statusMap";
import { CardController, type OpenCard } from "./card/controller";
import { CARD_HEIGHT_GUESS, CARD_WIDTH, placeCard } from "./card/placement";
import "./people.css";

export const CARD_REFRESH_MS = 30_000;

/**
 * The card itself, a chunk of its own fetched in idle time or when a card is first opened;
 * until it arrives the popup keeps the height a card is guessed to take.
 */
export const ProfileCard = lazyView(
  () => import("./card/ProfileCard").then((m) => m.ProfileCard),
  () => <div style={{ minHeight: CARD_HEIGHT_GUESS }} aria-busy="true" />,
);

/** Reads the workspace's presence while the realtime connection is online. */
export function PresenceProvider({ children }: { children: ReactNode }) {
  const live = useLiveWorkspace();
  const { connection } = useConnection();
  const [snapshot] = useState(
    () => new PresenceSnapshot(() => live.api.memberPresence(), live.page),
  );
  useEffect(() => {
    snapshot.setLive(connection === "online");
  }, [snapshot, connection]);
  useEffect(() => () => snapshot.stop(), [snapshot]);
  return <PresenceContext.Provider value={snapshot}>{children}</PresenceContext.Provider>;
}

export interface ProfileCards {
  /** Opens the member's card by the element; the same element of an open card closes it. */
  open(memberId: string, anchor: HTMLElement | null): void;
  /** Opens (or starts) the direct message with the member. */
  message(memberId: string): void;
}

const CardsContext = createContext<ProfileCards | null>(null);

export function useProfileCards(): ProfileCards {
  const cards = useContext(CardsContext);
  if (!cards) throw new Error("useProfileCards outside ProfileCardLayer");
  return cards;
}

export interface ProfileCardLayerProps {
  children: ReactNode;
  /** Opening a direct message; by default it is started and opened here. */
  onMessage?: (memberId: string) => void;
  /** Opening an agent's page; by default its page under Settings › Agents. */
  onOpenAgent?: (agentId: string) => void;
  /** Opening the user's profile page; by default Settings › Your profile. */
  onOpenProfile?: () => void;
}

const openAgentPage = (agentId: string) => openSettings({ tab: "agents", agentId });
const openProfilePage = () => openSettings({ tab: "profile" });

/** Keeps `registerHandlePhoto` in step with the people who have a photo. */
function usePhotoMap(members: ReadonlyMap<string, Member>): void {
  // One map for the layer's life, changed in place, so the unmount sees the latest entries.
  const [registered] = useState(() => new Map<string, string>());
  useEffect(() => {
    const next = new Map<string, string>();
    for (const m of members.values()) {
      if (m.kind === "human" && m.handle && m.photoUrl) next.set(m.handle, m.photoUrl);
    }
    for (const handle of [...registered.keys()]) {
      if (next.has(handle)) continue;
      registered.delete(handle);
      registerHandlePhoto(handle, null);
    }
    for (const [handle, url] of next) {
      if (registered.get(handle) === url) continue;
      registered.set(handle, url);
      registerHandlePhoto(handle, url);
    }
  }, [members, registered]);
  useEffect(
    () => () => {
      for (const handle of registered.keys()) registerHandlePhoto(handle, null);
      registered.clear();
    },
    [registered],
  );
}

export function ProfileCardLayer({
  children,
  onMessage,
  onOpenAgent = openAgentPage,
  onOpenProfile = openProfilePage,
}: ProfileCardLayerProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const members = useLive((s) => s.members);
  const membersRef = useRef(members);
  useEffect(() => {
    membersRef.current = members;
  }, [members]);

  const [controller] = useState(
    () =>
      new CardController({
        resolve: (handle, anyKind) => {
          for (const m of membersRef.current.values()) {
            if (m.handle?.toLowerCase() !== handle) continue;
            if (anyKind || m.kind === "human") return m.id;
          }
          return null;
        },
      }),
  );
  useEffect(() => controller.attach(document), [controller]);
  const current = useSyncExternalStore(
    controller.subscribe,
    controller.getSnapshot,
    controller.getSnapshot,
  );

  usePhotoMap(members);
  const statuses = useStatusMap(members);

  const message = useCallback(
    (memberId: string) => {
      controller.close(false);
      if (onMessage) {
        onMessage(memberId);
        return;
      }
      live.api.openDm({ memberIds: [memberId] }).then(
        (conversation) => {
          live.upsertConversation(conversation);
          sendBus("pellmora:open-conversation", { id: conversation.id });
        },
        (error: unknown) => toast(errorText(error), { tone: "danger" }),
      );
    },
    [controller, live, onMessage, toast],
  );
  const cards = useMemo<ProfileCards>(
    () => ({ open: (memberId, anchor) => controller.open(memberId, anchor), message }),
    [controller, message],
  );

  return (
    <CardsContext.Provider value={cards}>
      <StatusContext.Provider value={statuses}>
        {children}
        {current && (
          <CardPopup
            key={current.memberId}
            open={current}
            controller={controller}
            onMessage={() => message(current.memberId)}
            onEditProfile={() => {
              controller.close(false);
              onOpenProfile();
            }}
            onOpenAgent={(agentId) => {
              controller.close(false);
              onOpenAgent(agentId);
            }}
          />
        )}
      </StatusContext.Provider>
    </CardsContext.Provider>
  );
}

interface CardPopupProps {
  open: OpenCard;
  controller: CardController;
  onMessage: () => void;
  onEditProfile: () => void;
  onOpenAgent: (agentId: string) => void;
}

function CardPopup({ open, controller, onMessage, onEditProfile, onOpenAgent }: CardPopupProps) {
  const member = useLive((s) => s.members.get(open.memberId));
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [now, setNow] = useState(() => new Date());

  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CARD_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);

  useLayoutEffect(() => {
    const card = ref.current;
    controller.card = card;
    if (!card) return;
    const measure = () => {
      const rect = open.anchor?.getBoundingClientRect();
      const height = card.offsetHeight || CARD_HEIGHT_GUESS;
      const view = { width: window.innerWidth, height: window.innerHeight };
      setPlace(
        rect
          ? placeCard(rect, view, height)
          : placeCard({ left: 8, right: 8, top: 16, width: 0 }, view, height),
      );
    };
    measure();
    window.addEventListener("resize", measure);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(card);
    return () => {
      window.removeEventListener("resize", measure);
      observer?.disconnect();
      if (controller.card === card) controller.card = null;
    };
  }, [controller, open.anchor, member]);

  // Focus waits until the card is placed: a hidden element can't take it.
  const placed = place !== null;
  useEffect(() => {
    if (open.pinned && placed) ref.current?.focus();
  }, [open.pinned, placed]);

  if (!member) return null;
  return createPortal(
    <div
      ref={ref}
      className="pm-profile-card pm-profile-card--pop"
      data-pinned={open.pinned ? "" : undefined}
      role="dialog"
      aria-label={`${member.displayName || "Your name"}'s profile`}
      tabIndex={-1}
      style={{
        width: CARD_WIDTH,
        left: place?.left ?? 0,
        top: place?.top ?? 0,
        visibility: place ? undefined : "hidden",
      }}
    >
      <ProfileCard
        member={member}
        hover={!open.pinned}
        now={now}
        onMessage={onMessage}
        onEditProfile={onEditProfile}
        onOpenAgent={onOpenAgent}
        onClose={() => controller.close(false)}
      />
    </div>,
    document.body,
  );
}

/** The status emoji after a person's name, with the text and until phrase as its tooltip. */
export function StatusBadge({ memberId }: { memberId: string }): ReactNode {
  const handle = useLive((s) => s.members.get(memberId)?.handle);
  const status = useHandleStatus(handle);
  if (!status) return null;
  const until = status.expiresAt ? untilPhrase(status.expiresAt) : "";
  const label = [status.text?.trim() || "Status set", until].filter(Boolean).join(" · ");
  return (
    <span className="pm-status-badge" title={label} aria-label={label} role="img">
      <EmojiGlyph emoji={status.emoji || "💬"} />
    </span>
  );
}
