// "Advanced": posting in rooms through the GitHub relay, setting the app up by hand, and the
// section's personal-token connections.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useWorkspace } from "../../../lib/live";
import { createRelaysClient } from "../../../relays/client";
import type { Relay } from "../../../relays/types";
import { Button, Field, TextArea, TextInput, Toggle } from "../../../ui";
import type { PanelKit } from "./kit";
import { appIdText } from "./logic";
import { CopyLine, SECRET_INPUT, SecretField, SendForm } from "./SignInSetup";

const POST_DETAIL =
  "What happens on GitHub, in the rooms that follow a repository. Off, nothing is posted until it's on again; rooms keep following.";
const KEY_PLACEHOLDER = "-----BEGIN RSA PRIVATE KEY-----";

function Posting({ kit }: { kit: PanelKit }) {
  const { api } = useWorkspace();
  const relays = useMemo(() => createRelaysClient(api), [api]);
  const [relay, setRelay] = useState<Relay | null | undefined>(undefined);
  const { busy, run } = kit;
  useEffect(() => {
    let live = true;
    relays.list().then(
      (list) => live && setRelay(list.find((r) => r.kind === "github") ?? null),
      () => live && setRelay(null),
    );
    return () => {
      live = false;
    };
  }, [relays]);
  if (relay === undefined) return null;
  return (
    <section className="pm-conn__block" aria-label="Posting in rooms">
      <h4 className="pm-conn__block-title">Posting in rooms</h4>
      {!relay ? (
        <p className="pm-conn__muted">
          Nothing to post yet: a room follows a repository with /github subscribe owner/repo.
        </p>
      ) : (
        <>
          <Toggle
            label="Post in rooms"
            detail={POST_DETAIL}
            checked={!relay.disabled}
            disabled={busy !== null}
            onChange={(on) =>
              void run(
                "post",
                () => relays.update(relay.id, { disabled: !on }),
                on ? "GitHub posts in rooms again" : "GitHub stopped posting in rooms",
              ).then((next) => next && setRelay(next))
            }
          />
          <p>
            Posts as <strong>{relay.name}</strong>, tagged <span className="pm-badge">relay</span>
          </p>
          {relay.rooms.length ? (
            <ul className="pm-gh__chips" aria-label="Rooms following">
              {relay.rooms.map((r) => (
                <li key={r.id} className="pm-gh__chip">
                  #{r.name}
                </li>
              ))}
            </ul>
          ) : (
            <p className="pm-conn__muted">
              No room follows a repository yet: type /github subscribe owner/repo in one.
            </p>
          )}
        </>
      )}
    </section>
  );
}

function ManualSetup({ kit }: { kit: PanelKit }) {
  const { settings, busy, run, client } = kit;
  const saved = settings.configured;
  const [appId, setAppId] = useState(settings.appId ? String(settings.appId) : "");
  // The key and the secret live here only until they're sent.
  const [key, setKey] = useState("");
  const [secret, setSecret] = useState("");
  const ready = appId !== "" && (saved || (key.trim() !== "" && secret.trim() !== ""));

  const save = async () => {
    if (!ready) return;
    const body = {
      appId: Number(appId),
      ...(key.trim() ? { privateKey: key.trim() } : {}),
      ...(secret.trim() ? { webhookSecret: secret.trim() } : {}),
    };
    setKey("");
    setSecret("");
    await run("save", () => client.save(body), "Saved. Verify it with GitHub next.");
  };

  return (
    <details className="pm-conn-fold">
      <summary>{saved ? "Set it up by hand instead" : "Or set it up by hand"}</summary>
      <p className="pm-conn__muted">
        For GitHub Enterprise, or an app you made yourself: give it this webhook URL and the events
        in docs/github.md, install it, paste its details here, then verify it.
      </p>
      {settings.webhookUrl && <CopyLine value={settings.webhookUrl} label="Webhook URL" />}
      <SendForm className="pm-gh__form" onSend={() => void save()}>
        <Field label="App ID">
          <TextInput
            inputMode="numeric"
            placeholder="123456"
            value={appId}
            onChange={(e) => setAppId(appIdText(e.target.value))}
          />
        </Field>
        <Field
          label="Private key"
          hint={
            saved
              ? "Leave empty to keep the one saved. It's never shown again."
              : "The .pem file GitHub gave you, whole. Kept encrypted, never shown again."
          }
        >
          <TextArea
            rows={3}
            {...SECRET_INPUT}
            placeholder={KEY_PLACEHOLDER}
            value={key}
            onChange={(e) => setKey(e.target.value)}
          />
        </Field>
        <SecretField
          label="Webhook secret"
          hint={
            saved
              ? "Leave empty to keep the one saved."
              : "The same secret you gave the app's webhook."
          }
          value={secret}
          onChange={setSecret}
        />
        <div className="pm-gh__row">
          <Button size="sm" type="submit" disabled={busy !== null || !ready}>
            Save
          </Button>
          {saved && !settings.verifiedAt && (
            <Button
              size="sm"
              variant="secondary"
              disabled={busy !== null}
              onClick={() => void run("verify", client.verify, "Verified with GitHub")}
            >
              Verify
            </Button>
          )}
        </div>
      </SendForm>
    </details>
  );
}

export function Advanced({
  kit,
  waiting,
  advanced,
}: {
  kit: PanelKit;
  waiting: boolean;
  advanced: ReactNode;
}) {
  const { owner, settings, features } = kit;
  return (
    <details className="pm-conn-fold pm-gh__advanced">
      <summary>Advanced</summary>
      {owner && settings.verifiedAt && features.includes("bots") && <Posting kit={kit} />}
      {owner && !waiting && <ManualSetup kit={kit} />}
      {advanced}
    </details>
  );
}
