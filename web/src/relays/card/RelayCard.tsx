// A relay on the Relays page: who it is, what it may do and where, how it hears and answers,
// what it adds to the workspace, and what it did lately.
import { useCallback, useEffect, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Badge, Button, ConfirmButton } from "../../ui";
import { dmRelays } from "../index";
import type { RelaysClient } from "../client";
import type { IssuedSecret as Secret, Relay } from "../types";
import { IssuedSecret } from "../page/IssuedSecret";
import { RelayFace } from "../page/parts";
import { useOpenRelayConversation } from "../popover/open";
import { ActivitySection } from "./ActivitySection";
import { ActionsSection } from "./ActionsSection";
import { CommandsSection } from "./CommandsSection";
import { IncomingWebhooks, TokenSection } from "./TokenSections";
import { NewAsks, PermissionsSection } from "./PermissionsSection";
import { RoomsSection } from "./RoomsSection";
import { SharingSection } from "./SharingSection";
import { WebhookSection } from "./WebhookSection";
import type { CardContext } from "./cardParts";
import {
  creatorLabel,
  deleteConfirmation,
  isOwnRelay,
  keepUnsaid,
  lastActiveText,
  othersRelay,
  type Viewer,
} from "./cardLogic";
import { useRelayRun } from "./useRelayRun";
import "./relayCard.css";
import { isolated } from "../../lib/bidi";

export interface RelayCardProps {
  relay: Relay;
  api: RelaysClient;
  /** The page's full mode (feature `relays`); without it a relay only posts. */
  full: boolean;
  viewer: Viewer;
  /** The relay after a change, or null once it is deleted or removed. */
  onChanged: (relay: Relay | null) => void;
  /** Hands a newly made secret to the page, which keeps it in memory until "Done". */
  onSecret: (s: Secret) => void;
  /** The secret to show once, when it is this relay's. */
  secret: Secret | null;
  onSecretDone: () => void;
}

export function RelayCard(p: RelayCardProps) {
  const ws = useWorkspace();
  const { relay } = p;
  const { run, busy } = useRelayRun(p.onChanged);
  const [activityOpen, setActivityOpen] = useState(false);
  const workspace = ws.state.workspace;
  const takesDms = useTakesDms(relay);
  const opener = useOpenRelayConversation();
  const own = isOwnRelay(relay);
  const roomName = useCallback(
    (id: string) =>
      relay.rooms.find((r) => r.id === id)?.name ??
      ws.rooms.find((r) => r.id === id)?.name ??
      undefined,
    [relay.rooms, ws.rooms],
  );
  const ctx: CardContext = {
    relay,
    api: p.api,
    full: p.full,
    viewer: p.viewer,
    run,
    busy,
    relayDms: hasFeature(workspace, "relay-dms"),
    messageActions: hasFeature(workspace, "message-actions"),
    roomName,
    onChanged: p.onChanged,
    onSecret: p.onSecret,
    fromAnswer: (answer) => keepUnsaid(relay, answer),
  };
  const secret = p.secret && p.secret.botId === relay.id ? p.secret : null;

  const setDisabled = (disabled: boolean) =>
    run(() => p.api.update(relay.id, { disabled }), {
      relay: (r) => r,
      done: isolated`${relay.name} is ${disabled ? "off" : "on"}`,
    });
  const remove = () =>
    run(() => p.api.remove(relay.id), {
      relay: () => null,
      done: own ? isolated`Deleted ${relay.name}` : isolated`Removed ${relay.name}`,
    });

  return (
    <article
      className="pm-relay-item"
      aria-label={relay.name}
      data-relay={relay.id}
      data-disabled={relay.disabled || undefined}
    >
      <RelayFace
        name={relay.name}
        kind={relay.kind}
        line={
          <>
            {p.full && <span>@{relay.handle}</span>}
            {relay.source && <span>from {relay.source.workspaceName}</span>}
            {othersRelay(relay, p.viewer) && (
              <span>{creatorLabel(ws.member(relay.createdBy)?.displayName)}</span>
            )}
            {relay.disabled && <Badge tone="warning">off</Badge>}
          </>
        }
      >
        <span className="pm-relay-item__desc">{relay.description || "No description."}</span>
        <span className="pm-relay-item__muted">{lastActiveText(relay.lastUsedAt, new Date())}</span>
      </RelayFace>
      <div className="pm-relay-item__tools">
        {takesDms && (
          <Button
            size="sm"
            variant="secondary"
            icon="message-square"
            disabled={opener.busy}
            onClick={() => void opener.open(relay.id)}
          >
            Message
          </Button>
        )}
        <Button
          size="sm"
          variant="secondary"
          aria-expanded={activityOpen}
          onClick={() => setActivityOpen((o) => !o)}
        >
          {activityOpen ? "Hide activity" : "Activity"}
        </Button>
        <Button
          size="sm"
          variant="secondary"
          disabled={busy}
          onClick={() => void setDisabled(!relay.disabled)}
        >
          {relay.disabled ? "Turn on" : "Turn off"}
        </Button>
        {own ? (
          <ConfirmButton
            icon="trash-2"
            disabled={busy}
            confirmLabel={deleteConfirmation(relay)}
            onConfirm={() => void remove()}
          >
            Delete
          </ConfirmButton>
        ) : (
          <ConfirmButton
            disabled={busy}
            confirmLabel="Remove from this workspace"
            onConfirm={() => void remove()}
          >
            Remove
          </ConfirmButton>
        )}
      </div>
      {p.full && <NewAsks ctx={ctx} />}
      {secret && (
        <IssuedSecret
          secret={secret}
          relay={relay}
          server={ws.api.server}
          onDone={p.onSecretDone}
        />
      )}
      {p.full && <PermissionsSection ctx={ctx} />}
      <RoomsSection ctx={ctx} />
      {own && p.full && <WebhookSection ctx={ctx} />}
      {own && <TokenSection ctx={ctx} />}
      <IncomingWebhooks ctx={ctx} />
      <CommandsSection ctx={ctx} />
      <ActionsSection ctx={ctx} />
      {own && p.full && p.viewer.owner && <SharingSection ctx={ctx} />}
      {activityOpen && <ActivitySection ctx={ctx} />}
    </article>
  );
}

/** Whether the relay is among those people can message, from the shared cached list. */
function useTakesDms(relay: Relay): boolean {
  const ws = useWorkspace();
  const [ids, setIds] = useState<ReadonlySet<string>>(new Set());
  const workspace = ws.state.workspace;
  useEffect(() => {
    let live = true;
    void dmRelays(ws.api, workspace).then((list) => {
      if (live) setIds(new Set(list.map((r) => r.id)));
    });
    return () => {
      live = false;
    };
    // Read again after every change: the page has just cleared the cache.
  }, [ws.api, workspace, relay]);
  return ids.has(relay.id);
}
