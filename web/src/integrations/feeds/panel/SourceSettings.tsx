// A made feed's settings: its status, posting in rooms, making a new URL, disconnecting,
// Bitbucket's signing in and the buttons' token.
import { useState } from "react";
import { Button, ConfirmButton, TextInput, Toggle } from "../../../ui";
import type { FeedSource } from "../client";
import type { FeedServiceInfo } from "../services";
import type { RunUpdate } from "./FeedPanel";
import { StatusBadge } from "./FeedPanel";
import { CopyValue, SecretField, SecretInput } from "./parts";
import { pastesSecret, statusLine, toSend } from "./rules";

interface Props {
  service: FeedServiceInfo;
  source: FeedSource;
  disabled: boolean;
  update: RunUpdate;
  onConnectAgain(): void;
  onDisconnect(): void;
}

export function SourceSettings(props: Props) {
  const { service, source, disabled, update, onConnectAgain, onDisconnect } = props;
  const { label, name } = service;
  return (
    <>
      <section className="pm-conn__block" aria-label="Status">
        <h4 className="pm-conn__block-title">Status</h4>
        <div className="pm-feed__badges">
          <span>{statusLine(service, source)}</span>
          <StatusBadge source={source} />
        </div>
        {source.ready && (
          <>
            <Toggle
              label="Post in rooms"
              detail={`What happens in ${label}, in the rooms that follow a ${service.scope}. Off, nothing is posted until it's on again; rooms keep following.`}
              checked={source.enabled}
              disabled={disabled}
              onChange={(enabled) =>
                void update(
                  "enabled",
                  { enabled },
                  enabled ? `${label} posts in rooms again` : `${label} stopped posting in rooms`,
                )
              }
            />
            <p className="pm-feed__muted">
              Posts as <b>{label}</b>, tagged <span className="pm-feed__tag">relay</span>
            </p>
          </>
        )}
        <div className="pm-feed__actions">
          <ConfirmButton
            confirmLabel={
              pastesSecret(service, source) ? "Make a new URL" : "Make a new URL and secret"
            }
            disabled={disabled}
            onConfirm={onConnectAgain}
          >
            Connect again
          </ConfirmButton>
          <ConfirmButton
            variant="danger"
            confirmLabel={`Disconnect ${label}`}
            disabled={disabled}
            onConfirm={onDisconnect}
          >
            Disconnect
          </ConfirmButton>
        </div>
      </section>
      {source.ready && name === "bitbucket" && (
        <SigningIn source={source} disabled={disabled} update={update} />
      )}
      {source.ready && (
        <Buttons service={service} source={source} disabled={disabled} update={update} />
      )}
    </>
  );
}

interface PartProps {
  source: FeedSource;
  disabled: boolean;
  update: RunUpdate;
}

function SigningIn({ source, disabled, update }: PartProps) {
  const [key, setKey] = useState("");
  const [secret, setSecret] = useState("");
  const ready = toSend(key) !== null && toSend(secret) !== null;
  const turnOn = async () => {
    const oauthKey = toSend(key);
    const oauthSecret = toSend(secret);
    if (!oauthKey || !oauthSecret || disabled) return;
    setSecret("");
    const answer = await update(
      "sign-in",
      { oauthKey, oauthSecret },
      "Signing in with Bitbucket is on",
    );
    if (answer) setKey("");
  };
  return (
    <section className="pm-conn__block" aria-label="Signing in">
      <h4 className="pm-conn__block-title">Signing in</h4>
      {source.signIn ? (
        <>
          <p>
            On: people link their Bitbucket account in Settings › Profile, and can let the buttons
            act as them.
          </p>
          <div className="pm-feed__badges">
            <span className="pm-feed__tag">On</span>
            {source.oauthKey && <code>{source.oauthKey}</code>}
            <ConfirmButton
              confirmLabel="Turn off signing in"
              disabled={disabled}
              onConfirm={() =>
                void update("sign-in", { oauthKey: null }, "Signing in with Bitbucket is off")
              }
            >
              Turn off
            </ConfirmButton>
          </div>
        </>
      ) : (
        <>
          <p>
            Let people link their Bitbucket account in Settings › Profile, so updates show their
            names and @mention them, and Approve and Request changes work as them.
          </p>
          <p className="pm-feed__muted">
            In Bitbucket, open the workspace's Settings › OAuth consumers › Add consumer, and set
            its Callback URL to this address:
          </p>
          {source.signInCallbackUrl && (
            <CopyValue
              name="Callback URL"
              value={source.signInCallbackUrl}
              copied="Callback URL copied"
            />
          )}
          <p className="pm-feed__muted">
            Tick “This is a private consumer” and the permissions Account: Read, Repositories: Read
            and Pull requests: Write. Paste its Key and Secret here.
          </p>
          <form
            className="pm-feed__secret"
            onSubmit={(e) => {
              e.preventDefault();
              void turnOn();
            }}
          >
            <TextInput
              mono
              aria-label="Key"
              placeholder="Key"
              autoComplete="off"
              spellCheck={false}
              value={key}
              onChange={(e) => setKey(e.target.value.trim())}
            />
            <SecretInput
              aria-label="Secret"
              placeholder="Secret"
              value={secret}
              onChange={(e) => setSecret(e.target.value.trim())}
            />
            <Button type="submit" size="sm" variant="secondary" disabled={disabled || !ready}>
              Turn on
            </Button>
          </form>
        </>
      )}
    </section>
  );
}

function Buttons({ service, source, disabled, update }: PartProps & { service: FeedServiceInfo }) {
  const [replacing, setReplacing] = useState(false);
  const { label, name, buttons } = service;
  const saveToken = async (token: string) => {
    const answer = await update("token", { token }, "Token saved");
    if (answer) setReplacing(false);
  };
  return (
    <section className="pm-conn__block" aria-label="Buttons">
      <h4 className="pm-conn__block-title">Buttons</h4>
      {!buttons ? (
        <p>Messages open Stripe. Nothing that moves money is a button.</p>
      ) : (
        <>
          <p>{buttons.enables} Anyone in a room that follows it can use them.</p>
          {name === "bitbucket" && !source.buttons && (
            <>
              <RelayAccount source={source} disabled={disabled} update={update} />
              <p className="pm-feed__muted">Or paste an access token instead:</p>
            </>
          )}
          {source.buttons && !replacing ? (
            <div className="pm-feed__badges">
              <span>Token saved, ends …{source.tokenHint ?? ""}</span>
              <Button
                size="sm"
                variant="secondary"
                disabled={disabled}
                onClick={() => setReplacing(true)}
              >
                Replace
              </Button>
              <ConfirmButton
                confirmLabel="Remove token"
                disabled={disabled}
                onConfirm={() => void update("token", { token: "" }, "Token removed")}
              >
                Remove
              </ConfirmButton>
            </div>
          ) : (
            <>
              <p className="pm-feed__muted">{buttons.where}</p>
              <SecretField
                label={`${label} token`}
                placeholder={buttons.placeholder}
                button="Save"
                disabled={disabled}
                onSend={saveToken}
                extra={
                  replacing && (
                    <Button size="sm" variant="ghost" onClick={() => setReplacing(false)}>
                      Cancel
                    </Button>
                  )
                }
              />
            </>
          )}
        </>
      )}
    </section>
  );
}

function RelayAccount({ source, disabled, update }: PartProps) {
  if (source.relayAccount) {
    return (
      <div className="pm-feed__badges">
        <span>Reads and acts with {source.relayAccount}'s connected Bitbucket account.</span>
        <Button
          size="sm"
          variant="secondary"
          disabled={disabled}
          onClick={() =>
            void update("relay", { relayAccount: null }, "The relay stopped using that account")
          }
        >
          Stop
        </Button>
      </div>
    );
  }
  return (
    <>
      <p className="pm-feed__muted">
        Use your connected Bitbucket account for this, instead of pasting a token. Connect it in
        Settings › Profile, with Act as me on.
      </p>
      <div>
        <Button
          size="sm"
          variant="secondary"
          disabled={disabled}
          onClick={() =>
            void update("relay", { relayAccount: "me" }, "The relay uses your Bitbucket account")
          }
        >
          Use my Bitbucket account
        </Button>
      </div>
    </>
  );
}
