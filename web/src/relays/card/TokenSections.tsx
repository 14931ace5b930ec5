// How outside code posts as the relay: its token, and single-room incoming webhooks.
import { useState } from "react";
import { shortStamp } from "../../lib/dates";
import { Button, ConfirmButton, Select, TextInput } from "../../ui";
import { CardSection, type CardContext } from "./cardParts";
import { tokenDisplay, webhookLine } from "./cardLogic";

const TOKEN_HINT =
  "For the relay API: how your code posts and answers as it. One token works in every workspace that installed it.";

export function TokenSection({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const token = relay.token;
  const make = async () => {
    const answer = await run(() => api.rotateToken(relay.id), {
      relay: (a) => ctx.fromAnswer(a.bot),
    });
    if (answer?.secret)
      ctx.onSecret({ botId: answer.bot.id, kind: "token", secret: answer.secret });
  };
  const revoke = () =>
    run(() => api.revokeToken(relay.id), { relay: ctx.fromAnswer, done: "Token revoked" });
  return (
    <CardSection name="token" title="Token" hint={TOKEN_HINT}>
      <div className="pm-relay-item__line">
        {token ? (
          <span>
            <code>{tokenDisplay(token.hint)}</code>{" "}
            <span className="pm-relay-item__muted">made {shortStamp(token.createdAt)}</span>
          </span>
        ) : (
          <span className="pm-relay-item__muted">No token yet.</span>
        )}
        <span className="pm-relay-item__row-actions">
          <ConfirmButton
            disabled={busy}
            confirmLabel={token ? "Replace token" : "Make token"}
            onConfirm={() => void make()}
          >
            {token ? "Replace" : "Make token"}
          </ConfirmButton>
          {token && (
            <ConfirmButton
              disabled={busy}
              confirmLabel="Revoke token"
              onConfirm={() => void revoke()}
            >
              Revoke
            </ConfirmButton>
          )}
        </span>
      </div>
    </CardSection>
  );
}

export function IncomingWebhooks({ ctx }: { ctx: CardContext }) {
  const { relay, full, api, run, busy } = ctx;
  const hooks = relay.webhooks;
  if (relay.kind === "github") return null;
  if (full && (!relay.permissions.includes("post") || hooks.length === 0)) return null;
  const now = new Date();
  const remove = (webhookId: string) =>
    run(() => api.deleteWebhook(relay.id, webhookId), {
      relay: ctx.fromAnswer,
      done: "Webhook deleted",
    });
  return (
    <CardSection
      name="incoming"
      title={full ? "Older incoming webhooks" : "Incoming webhooks"}
      hint={
        full
          ? "URLs that post into one room. Post with its token instead; delete these when nothing uses them."
          : "A URL that posts into one room. Tools that can only call a URL use these."
      }
    >
      {hooks.length > 0 && (
        <ul className="pm-relay-item__rows">
          {hooks.map((h) => (
            <li key={h.id} className="pm-relay-item__line">
              <span>
                <strong>{h.name}</strong>
                <span className="pm-relay-item__muted">
                  {webhookLine(h, ctx.roomName(h.roomId), now)}
                </span>
              </span>
              <ConfirmButton
                disabled={busy}
                confirmLabel="Delete webhook"
                onConfirm={() => void remove(h.id)}
              >
                Delete
              </ConfirmButton>
            </li>
          ))}
        </ul>
      )}
      {!full && <NewWebhookForm ctx={ctx} />}
    </CardSection>
  );
}

function NewWebhookForm({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const [name, setName] = useState("");
  const [roomId, setRoomId] = useState("");
  const room = relay.rooms.find((r) => r.id === roomId);
  const make = async () => {
    const answer = await run(() => api.createWebhook(relay.id, roomId, name.trim()), {
      relay: (a) => ctx.fromAnswer(a.bot),
    });
    if (!answer) return;
    setName("");
    setRoomId("");
    ctx.onSecret({ botId: answer.bot.id, kind: "webhook", secret: answer.url });
  };
  return (
    <div className="pm-relay-item__form">
      <TextInput
        aria-label="Webhook name"
        placeholder="Webhook name, like Grafana alerts"
        maxLength={60}
        value={name}
        onChange={(e) => setName(e.target.value)}
      />
      <Select
        aria-label="Into room…"
        placeholder="Into room…"
        value={room ? roomId : ""}
        options={relay.rooms.map((r) => ({ value: r.id, label: `#${r.name}` }))}
        onChange={(e) => setRoomId(e.target.value)}
      />
      <Button size="sm" disabled={busy || !name.trim() || !room} onClick={() => void make()}>
        Make webhook
      </Button>
    </div>
  );
}
