// The app cards posted in conversations: publish requests, published releases, previews, and
// requests to move or archive an app.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import type { MessageRecord } from "../../messages/types";
import { Badge, Button, Select, useToast } from "../../ui";
import { AppIcon } from "../icons";
import { useAppsMaybe } from "../provider";
import { openApp } from "../target";
import type { AppCard, MoveCard, Standing } from "../types";
import {
  STANDING_CHOICES,
  approvedBy,
  canDecide,
  canDecideMove,
  decidedText,
  hostsWarning,
  moveDoneToast,
  moveStatus,
  moveText,
  moveTitle,
  publishStatus,
  splitNote,
} from "./logic";
import "./cards.css";
import { isolated } from "../../lib/bidi";

export const CANT_OPEN = "You can't open this app.";

const useName = (id: string | null | undefined) =>
  useLive((s) => (id ? (s.members.get(id)?.displayName ?? null) : null), Object.is, id);

/** The card of a message's `app`; nothing for a message without one. */
export function AppMessageCard({ message }: { message: MessageRecord }) {
  const card = message.app as AppCard | null | undefined;
  if (!card || typeof card !== "object" || typeof card.appId !== "string") return null;
  return <CardFrame message={message} card={card} />;
}

function CardFrame({ message, card }: { message: MessageRecord; card: AppCard }) {
  const apps = useAppsMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId ?? null;
  const poster = useName(message.authorMemberId) ?? "An agent";
  const app = apps?.app(card.appId);
  // Without the list (or before it loads) nobody is told they can't open it.
  const canOpen = !apps || !apps.loaded || !!app;
  const access = { canOpen, canManage: !!app?.canManage, viewerId };
  const body = card.move ? (
    <MoveBody card={card} move={card.move} poster={poster} viewerId={viewerId} />
  ) : (
    <ReleaseBody card={card} access={access} poster={poster} message={message} />
  );
  return (
    <article
      className="pm-appcard"
      aria-label={card.appName}
      data-kind={card.move ? "move" : card.card}
    >
      <header className="pm-appcard__head">
        <AppIcon value={app?.icon ?? card.appIcon} size={28} />
        <span className="pm-appcard__app">{app?.name ?? card.appName}</span>
      </header>
      {body}
      {!canOpen && <p className="pm-appcard__note">{CANT_OPEN}</p>}
    </article>
  );
}

interface ReleaseBodyProps {
  card: AppCard;
  access: { canOpen: boolean; canManage: boolean; viewerId: string | null };
  poster: string;
  message: MessageRecord;
}

function ReleaseBody({ card, access, poster, message }: ReleaseBodyProps) {
  const decider = useName(card.decidedBy);
  const { first, details } = splitNote(card.note);
  const html = useMemo(() => (first ? renderBody(first) : ""), [first]);
  const from = { roomId: message.roomId };
  if (card.card === "preview") {
    return (
      <div className="pm-appcard__body">
        <p className="pm-appcard__title">A preview of the draft</p>
        {access.canOpen && (
          <div className="pm-appcard__actions">
            <Button size="sm" onClick={() => openApp({ appId: card.appId, draft: true, from })}>
              Open the preview
            </Button>
          </div>
        )}
      </div>
    );
  }
  if (card.card === "published") {
    const approved = approvedBy(card, message.authorMemberId, decider);
    return (
      <div className="pm-appcard__body">
        <p className="pm-appcard__title">v{card.number ?? "?"} is live</p>
        {html && <MarkdownSurface className="pm-appcard__md" html={html} />}
        {approved && <p className="pm-appcard__meta">{approved}</p>}
        {card.movedTo && <p className="pm-appcard__meta">Moved to {card.movedTo.label}</p>}
        {access.canOpen && (
          <div className="pm-appcard__actions">
            <Button size="sm" onClick={() => openApp({ appId: card.appId, from })}>
              Open
            </Button>
            <Button
              size="sm"
              variant="secondary"
              onClick={() => openApp({ appId: card.appId, panel: true, from })}
            >
              Beside the chat
            </Button>
          </div>
        )}
      </div>
    );
  }
  const open = card.status === "open";
  const decided = decidedText(card, decider);
  return (
    <div className="pm-appcard__body">
      <p className="pm-appcard__title">
        {poster} asks to publish a new version{" "}
        <Badge tone={open ? "warning" : card.status === "published" ? "ok" : "neutral"}>
          {publishStatus(card)}
        </Badge>
      </p>
      {html && <MarkdownSurface className="pm-appcard__md" html={html} />}
      {details.length > 0 && (
        <ul className="pm-appcard__details">
          {details.map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
      )}
      {open && (card.externalHosts?.length ?? 0) > 0 && (
        <p className="pm-appcard__warn">{hostsWarning(card.externalHosts!)}</p>
      )}
      {decided && <p className="pm-appcard__meta">{decided}</p>}
      {open && access.canOpen && (
        <PublishActions card={card} manage={canDecide(card, access)} agent={poster} />
      )}
    </div>
  );
}

function PublishActions({
  card,
  manage,
  agent,
}: {
  card: AppCard;
  manage: boolean;
  agent: string;
}) {
  const apps = useAppsMaybe();
  const [standing, setStanding] = useState<"" | Standing>("");
  const { busy, run } = useDecision();
  const preview = () =>
    openApp({ appId: card.appId, ...(card.versionId ? { versionId: card.versionId } : {}) });
  const requestId = card.requestId;
  const decide = (action: "publish" | "decline") =>
    apps &&
    requestId &&
    run(
      () => apps.api.decide(requestId, action, action === "publish" ? standing || null : null),
      action === "publish" ? isolated`${card.appName} is published` : "Declined",
    );
  return (
    <div className="pm-appcard__actions">
      <Button size="sm" variant="secondary" onClick={preview}>
        Preview
      </Button>
      {manage && (
        <>
          <Button size="sm" disabled={busy} onClick={() => decide("publish")}>
            Publish
          </Button>
          <Button size="sm" variant="secondary" disabled={busy} onClick={() => decide("decline")}>
            Decline
          </Button>
          <label className="pm-appcard__standing">
            <span>Next time</span>
            <Select
              aria-label="Next time"
              value={standing}
              options={STANDING_CHOICES(agent)}
              onChange={(e) => setStanding(e.target.value as "" | Standing)}
            />
          </label>
        </>
      )}
    </div>
  );
}

interface MoveBodyProps {
  card: AppCard;
  move: MoveCard;
  poster: string;
  viewerId: string | null;
}

function MoveBody({ card, move, poster, viewerId }: MoveBodyProps) {
  const apps = useAppsMaybe();
  const requester = useName(move.requesterId) ?? "someone";
  const { busy, run } = useDecision();
  const open = move.status === "open";
  const decide = (action: "confirm" | "cancel") =>
    apps &&
    run(
      () => apps.api.decideMove(move.requestId, action),
      action === "confirm" ? moveDoneToast(move, card.appName) : "Cancelled",
    );
  return (
    <div className="pm-appcard__body">
      <p className="pm-appcard__title">
        {moveTitle(move, poster)}{" "}
        <Badge tone={open ? "warning" : "neutral"}>
          {moveStatus(move, viewerId, requester.split(/\s+/)[0]!)}
        </Badge>
      </p>
      <p className="pm-appcard__text">{moveText(move, card.appName)}</p>
      {move.why && <p className="pm-appcard__why">“{move.why}”</p>}
      {apps && canDecideMove(move, viewerId) && (
        <div className="pm-appcard__actions">
          <Button size="sm" disabled={busy} onClick={() => decide("confirm")}>
            {move.kind === "archive" ? "Archive it" : "Move"}
          </Button>
          <Button size="sm" variant="secondary" disabled={busy} onClick={() => decide("cancel")}>
            Cancel
          </Button>
        </div>
      )}
    </div>
  );
}

/** Sends a decision once at a time; it toasts `done`, or the server's refusal, and reloads the list. */
function useDecision() {
  const apps = useAppsMaybe();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const run = async (send: () => Promise<unknown>, done: string) => {
    setBusy(true);
    try {
      await send();
      toast(done);
      void apps?.refresh();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}
