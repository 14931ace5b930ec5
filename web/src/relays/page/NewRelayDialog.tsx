// "New relay": a name, what it's for and, where relays have them, what it may do and a webhook
// with what it hears. The signing secret made with a webhook is handed up to be shown once.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { Button, Field, Modal, TextArea, TextInput, useToast } from "../../ui";
import type { RelaysClient } from "../client";
import {
  allowedEvents,
  defaultEvents,
  eventNeed,
  isWebAddress,
  relayHandle,
  shownEvents,
  shownPermissions,
} from "../logic";
import type { IssuedSecret, Relay, RelayEvent, RelayPermission } from "../types";
import { CheckList, RelayFace } from "./parts";
import { isolated } from "../../lib/bidi";

export const NAME_MAX = 40;
export const DESCRIPTION_MAX = 300;

export interface NewRelayDialogProps {
  api: RelaysClient;
  features: readonly string[];
  /** Permissions, events and the webhook are offered. */
  full: boolean;
  onClose: () => void;
  /** The relay as made, with the signing secret when one was. */
  onMade: (relay: Relay, secret: IssuedSecret | null) => void;
}

export function NewRelayDialog({ api, features, full, onClose, onMade }: NewRelayDialogProps) {
  const toast = useToast();
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [permissions, setPermissions] = useState<RelayPermission[]>(["post"]);
  const [address, setAddress] = useState("");
  const [events, setEvents] = useState<RelayEvent[]>(() => defaultEvents(features));
  const [sending, setSending] = useState(false);

  const trimmed = name.trim();
  const url = address.trim();
  const badAddress = url !== "" && !isWebAddress(url);
  const canMake =
    !sending && trimmed !== "" && (!full || permissions.length > 0) && !(full && badAddress);

  const make = async () => {
    setSending(true);
    let relay: Relay;
    try {
      relay = await api.create({
        name: trimmed,
        description: description.trim(),
        ...(full ? { permissions } : {}),
      });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      setSending(false);
      return;
    }
    const hears = allowedEvents(events, permissions);
    let secret: IssuedSecret | null = null;
    if (full && url !== "" && hears.length > 0) {
      try {
        const answer = await api.setEvents(relay.id, url, hears);
        relay = answer.bot;
        if (answer.secret) secret = { botId: relay.id, kind: "signing", secret: answer.secret };
      } catch (e) {
        // The relay exists now: keep it, and say what is missing.
        toast(isolated`${relay.name} is made, but its webhook wasn't saved: ${errorText(e)}`, {
          tone: "danger",
        });
      }
    }
    onMade(relay, secret);
  };

  return (
    <Modal
      header="New relay"
      width={520}
      onClose={onClose}
      closeOnScrim={false}
      className="pm-relays-dialog"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canMake} onClick={() => void make()}>
            {sending ? "Making…" : "Make relay"}
          </Button>
        </>
      }
    >
      <div className="pm-relays-dialog__body">
        <div className="pm-relays-dialog__preview" aria-label="Preview">
          <RelayFace name={trimmed || "Relay"} line={`@${relayHandle(trimmed)}`} />
        </div>
        <Field label="Name" hint="Shown on everything it posts. Its @handle comes from it.">
          <TextInput
            autoFocus
            maxLength={NAME_MAX}
            placeholder="CI"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        </Field>
        <Field label="What it's for" hint="Owners see it, and so does anyone installing it.">
          <TextArea
            rows={2}
            maxLength={DESCRIPTION_MAX}
            placeholder="Optional"
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </Field>
        {full && (
          <>
            <div>
              <CheckList
                label="What it may do"
                items={shownPermissions(features)}
                chosen={permissions}
                onChange={setPermissions}
              />
              <p className="pm-relays__muted">
                Only what it needs: a tool that only reports needs Post. You can change this later.
              </p>
            </div>
            <Field
              label="Webhook"
              hint="Optional."
              error={badAddress ? "Starts with https://" : undefined}
            >
              <TextInput
                mono
                type="url"
                inputMode="url"
                autoComplete="off"
                placeholder="https://ci.example.com/pellmora"
                value={address}
                onChange={(e) => setAddress(e.target.value)}
              />
            </Field>
            {url !== "" && (
              <CheckList
                label="Sends it"
                items={shownEvents(features).map((e) => ({
                  ...e,
                  blocked: eventNeed(e.id, permissions),
                }))}
                chosen={events}
                onChange={setEvents}
              />
            )}
          </>
        )}
      </div>
    </Modal>
  );
}
