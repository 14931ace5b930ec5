// "Install a relay": a link from the workspace that shares it, a look at what it asks for,
// then the permissions allowed here.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { Button, Field, Modal, TextInput, useToast } from "../../ui";
import type { RelaysClient } from "../client";
import { INSTALL_CODE_MIN, installCode } from "../logic";
import {
  EVENT_KINDS,
  PERMISSIONS,
  type InstallPreview,
  type Relay,
  type RelayPermission,
} from "../types";
import { CheckList, RelayFace } from "./parts";
import { isolated } from "../../lib/bidi";

export interface InstallDialogProps {
  api: RelaysClient;
  onClose: () => void;
  onInstalled: (relay: Relay) => void;
}

/** The words under "It asks to": commands, message actions and where what it hears goes. */
export function previewNotes(preview: InstallPreview): string[] {
  const notes: string[] = [];
  if (preview.commands.length)
    notes.push(`Adds ${preview.commands.map((c) => `/${c.name}`).join(", ")}`);
  if (preview.messageActions.length) {
    const labels = preview.messageActions.map((a) => `“${a.label}”`).join(", ");
    notes.push(
      `Adds ${labels} to messages' menus. A message someone picks there is sent to ${preview.eventHost || "its server"}.`,
    );
  }
  if (preview.eventHost && preview.events.length) {
    const heard = EVENT_KINDS.filter((e) => preview.events.includes(e.id))
      .map((e) => e.label.toLowerCase())
      .join(", ");
    notes.push(`What it hears goes to ${preview.eventHost}: ${heard}`);
  }
  return notes;
}

export function InstallDialog({ api, onClose, onInstalled }: InstallDialogProps) {
  const toast = useToast();
  const [link, setLink] = useState("");
  const [preview, setPreview] = useState<{ code: string; relay: InstallPreview } | null>(null);
  const [allowed, setAllowed] = useState<RelayPermission[]>([]);
  const [sending, setSending] = useState(false);
  const code = installCode(link);

  const look = async () => {
    setSending(true);
    try {
      const relay = await api.previewInstall(code);
      setPreview({ code, relay });
      setAllowed(PERMISSIONS.map((p) => p.id).filter((id) => relay.permissions.includes(id)));
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setSending(false);
    }
  };

  const install = async () => {
    if (!preview) return;
    setSending(true);
    try {
      const relay = await api.install(preview.code, allowed);
      toast(isolated`${relay.name} is installed. Add it to the rooms it should work in.`);
      onInstalled(relay);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      setSending(false);
    }
  };

  const footer = preview ? (
    <>
      <Button variant="secondary" onClick={() => setPreview(null)}>
        Back
      </Button>
      <Button disabled={sending || allowed.length === 0} onClick={() => void install()}>
        Allow and install
      </Button>
    </>
  ) : (
    <>
      <Button variant="secondary" onClick={onClose}>
        Cancel
      </Button>
      <Button disabled={sending || code.length < INSTALL_CODE_MIN} onClick={() => void look()}>
        Look at it
      </Button>
    </>
  );

  return (
    <Modal
      header="Install a relay"
      width={540}
      onClose={onClose}
      className="pm-relays-dialog"
      footer={footer}
    >
      <div className="pm-relays-dialog__body">
        {!preview ? (
          <Field label="Its link" hint="From the workspace that made it: Relays › its sharing.">
            <TextInput
              autoFocus
              mono
              autoComplete="off"
              placeholder="https://…/relays/install/…"
              value={link}
              onChange={(e) => setLink(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !sending && code.length >= INSTALL_CODE_MIN) void look();
              }}
            />
          </Field>
        ) : (
          <>
            <RelayFace
              name={preview.relay.name}
              line={`@${preview.relay.handle} · from ${preview.relay.fromWorkspace}`}
            >
              {preview.relay.description && (
                <span className="pm-relay-face__about">{preview.relay.description}</span>
              )}
            </RelayFace>
            <div>
              <CheckList
                label="It asks to"
                items={PERMISSIONS.filter((p) => preview.relay.permissions.includes(p.id))}
                chosen={allowed}
                onChange={setAllowed}
              />
              <p className="pm-relays__muted">
                Untick what you&apos;d rather it didn&apos;t do here. It can always post where you
                add it, if you allow Post.
              </p>
              {previewNotes(preview.relay).map((note) => (
                <p key={note} className="pm-relays__note">
                  {note}
                </p>
              ))}
            </div>
          </>
        )}
      </div>
    </Modal>
  );
}
