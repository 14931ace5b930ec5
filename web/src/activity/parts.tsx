// Pieces the three lists share: the author's face, the place, and the look-ups they read.
import { useCallback, useEffect, useMemo, useRef } from "react";
import { featureError } from "../lib/api/features";
import { shortStamp } from "../lib/dates";
import { conversationTitle, useLive, useLiveWorkspace } from "../lib/live";
import type { Conversation, Member, Message } from "../lib/live";
import { RoomTile } from "../rooms";
import {
  Avatar,
  BotAvatar,
  Button,
  EmptyState,
  Icon,
  Spinner,
  personAvatar,
  type IconName,
} from "../ui";
import { authorOf, placeOf, type Author, type Place } from "./model";

export interface Lookups {
  memberOf: (id: string | null | undefined) => Member | undefined;
  conversationOf: (id: string) => Conversation | undefined;
  title: (c: Conversation) => string;
  viewerId: string;
  /** An Activity error as the toast or the list says it. */
  errorOf: (error: unknown) => string;
}

export function useLookups(): Lookups {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const conversations = useLive((s) => s.conversations);
  const archived = useLive((s) => s.archived);
  const workspace = useLive((s) => s.workspace);
  const viewerId = live.viewer.memberId;
  const memberOf = useCallback(
    (id: string | null | undefined) => (id ? members.get(id) : undefined),
    [members],
  );
  const conversationOf = useCallback(
    (id: string) => conversations.get(id) ?? archived.get(id),
    [conversations, archived],
  );
  const title = useCallback(
    (c: Conversation) => conversationTitle(c, members, viewerId),
    [members, viewerId],
  );
  const errorOf = useCallback(
    (error: unknown) => featureError(error, workspace, "inbox"),
    [workspace],
  );
  return useMemo(
    () => ({ memberOf, conversationOf, title, viewerId, errorOf }),
    [memberOf, conversationOf, title, viewerId, errorOf],
  );
}

export function authorAndPlace(
  message: Message,
  where: string | null | undefined,
  look: Lookups,
): { author: Author; place: Place } {
  return {
    author: authorOf(message, look.memberOf),
    place: placeOf(look.conversationOf(message.roomId), where, look.title),
  };
}

export function AuthorFace({
  author,
  message,
  badge,
  size = 32,
}: {
  author: Author;
  message: Message;
  badge?: IconName;
  size?: number;
}) {
  return (
    <span className="pm-activity__face">
      {author.bot ? (
        <BotAvatar name={author.name} kind={message.bot?.kind} size={size} />
      ) : (
        <Avatar
          {...personAvatar(author.member, author.name)}
          kind={author.agent ? "agent" : "human"}
          size={size}
        />
      )}
      {badge && (
        <span className="pm-activity__reason" aria-hidden="true">
          <Icon name={badge} size={10} />
        </span>
      )}
    </span>
  );
}

/** A row's first line: who, what they did (when told), where, and when. */
export function ItemLine({
  author,
  verb,
  place,
  message,
}: {
  author: Author;
  verb?: string;
  place: Place;
  message: Message;
}) {
  return (
    <div className="pm-activity__line">
      <span className={`pm-activity__author${author.agent ? " pm-activity__author--agent" : ""}`}>
        {author.name}
      </span>
      {verb !== undefined && ` ${verb}`}
      {place.kind !== "none" && (
        <>
          {" in "}
          <PlaceLabel place={place} />
        </>
      )}
      <time className="pm-activity__time" dateTime={message.createdAt}>
        {shortStamp(message.createdAt)}
      </time>
    </div>
  );
}

export function PlaceLabel({ place }: { place: Place }) {
  if (place.kind === "none") return null;
  if (place.kind === "text") return <span className="pm-activity__place">{place.label}</span>;
  return (
    <span className="pm-activity__place">
      <RoomTile room={place.room} size={14} />
      {place.label}
      {place.locked && <Icon name="lock" size={12} aria-label="Private" />}
    </span>
  );
}

/** Runs `load` and keeps only the answer of the latest call. */
export function useLatest() {
  const seq = useRef(0);
  useEffect(
    () => () => {
      seq.current += 1;
    },
    [],
  );
  return useCallback(
    <T,>(
      load: () => Promise<T>,
    ): Promise<{ ok: true; value: T } | { ok: false; error: unknown } | null> => {
      const mine = ++seq.current;
      return load().then(
        (value) => (mine === seq.current ? { ok: true as const, value } : null),
        (error: unknown) => (mine === seq.current ? { ok: false as const, error } : null),
      );
    },
    [],
  );
}

/** Before a list's first answer: a spinner, or what went wrong with "Try again". */
export function FirstLoad({
  icon,
  error,
  onRetry,
}: {
  icon: IconName;
  error: string | null;
  onRetry(): void;
}) {
  if (!error) {
    return (
      <div className="pm-activity__loading">
        <Spinner />
      </div>
    );
  }
  return (
    <EmptyState
      icon={icon}
      text={error}
      action={
        <Button variant="secondary" size="sm" onClick={onRetry}>
          Try again
        </Button>
      }
    />
  );
}
