// Where the server POSTs what the relay hears, and which kinds of events it sends there.
import { useState } from "react";
import { Button, ConfirmButton, Field, TextInput } from "../../ui";
import type { RelayWithSecret } from "../types";
import { CardSection, type CardContext } from "./cardParts";
import {
  eventInfo,
  eventOffers,
  eventsToSave,
  isWebAddress,
  sameWebhook,
  toggleEvent,
  type WebhookDraft,
} from "./cardLogic";

const HINT =
  "When someone messages it, mentions it or replies in its threads, Pellmora POSTs that message here, signed, with the room and thread it came from. Your code answers with its token. Its slash commands come here too.";

export function WebhookSection({ ctx }: { ctx: CardContext }) {
  const { relay } = ctx;
  // A new answer from the server starts the form again from what it saved.
  return <WebhookForm key={`${relay.eventUrl ?? ""}|${relay.events.join()}`} ctx={ctx} />;
}

function WebhookForm({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const saved: WebhookDraft = { eventUrl: relay.eventUrl ?? "", events: relay.events };
  const [draft, setDraft] = useState<WebhookDraft>(saved);
  const address = draft.eventUrl.trim();
  const badAddress = address !== "" && !isWebAddress(address);
  const offers = eventOffers(relay.permissions, ctx.relayDms);
  const secretFrom = (answer: RelayWithSecret) => {
    if (answer.secret)
      ctx.onSecret({ botId: answer.bot.id, kind: "signing", secret: answer.secret });
  };
  const save = async () => {
    const events = eventsToSave(draft.events, relay.permissions, ctx.relayDms);
    const answer = await run(() => api.setEvents(relay.id, address || null, events), {
      relay: (a) => ctx.fromAnswer(a.bot),
      done: "Saved",
    });
    if (answer) secretFrom(answer);
  };
  const rotate = async () => {
    const answer = await run(() => api.rotateSigning(relay.id), {
      relay: (a) => ctx.fromAnswer(a.bot),
    });
    if (answer) secretFrom(answer);
  };
  return (
    <CardSection name="webhook" title="Webhook" hint={HINT}>
      <Field label="Its address" error={badAddress ? "Starts with https://" : undefined}>
        <TextInput
          value={draft.eventUrl}
          placeholder="https://"
          invalid={badAddress}
          onChange={(e) => setDraft({ ...draft, eventUrl: e.target.value })}
        />
      </Field>
      <fieldset className="pm-relay-item__events">
        <legend>Sends it</legend>
        {offers.map((o) => (
          <label
            key={o.id}
            className="pm-relay-item__check"
            data-disabled={!!o.disabled || undefined}
          >
            <input
              type="checkbox"
              checked={draft.events.includes(o.id)}
              disabled={!!o.disabled}
              onChange={(e) =>
                setDraft({ ...draft, events: toggleEvent(draft.events, o.id, e.target.checked) })
              }
            />
            <span>
              <span className="pm-relay-item__check-label">{eventInfo(o.id).label}</span>
              <span className="pm-relay-item__muted">{o.disabled ?? eventInfo(o.id).detail}</span>
            </span>
          </label>
        ))}
      </fieldset>
      <div className="pm-relay-item__row-actions">
        {relay.signing && (
          <ConfirmButton
            disabled={busy}
            confirmLabel="Replace signing secret"
            onConfirm={() => void rotate()}
          >
            Replace signing secret
          </ConfirmButton>
        )}
        <Button
          size="sm"
          disabled={busy || badAddress || sameWebhook(draft, saved)}
          onClick={() => void save()}
        >
          Save
        </Button>
      </div>
    </CardSection>
  );
}
