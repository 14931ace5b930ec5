// "New API token" and, once made, "Copy your token". The secret lives in this dialog's state
// only: never stored, logged or put in an address, and gone with "Done", the one way out while
// it shows.
import { useState } from "react";
import { errorText } from "../../lib/api";
import {
  Banner,
  Button,
  Choices,
  DayPicker,
  Field,
  Modal,
  SecretValue,
  TerminalBlock,
  TextInput,
  Toggle,
  useToast,
  Isolate,
} from "../../ui";
import type { ApiToken, TokenAccess, TokensClient } from "./client";
import { installLine, signInLine, type System } from "./connect";
import {
  ACCESS_LEVELS,
  AREAS,
  DEFAULT_AREAS,
  EXPIRY_CHOICES,
  NAME_MAX,
  expiryEnd,
  madeSummary,
  untilMin,
  untilStart,
  type ExpiryChoice,
} from "./tokens";
import "./tokens.css";

export interface TokenDraft {
  name: string;
  access: TokenAccess;
  /** Null for every area. */
  areas: string[] | null;
  expiry: ExpiryChoice;
}

const BLANK: TokenDraft = { name: "", access: "write", areas: null, expiry: "30" };

export interface NewTokenDialogProps {
  client: TokensClient;
  /** The active server's address, for the sign-in line. */
  server: string;
  system: System;
  preset?: Partial<TokenDraft>;
  onMade: (token: ApiToken) => void;
  onClose: () => void;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

export function NewTokenDialog({
  client,
  server,
  system,
  preset,
  onMade,
  onClose,
  now = () => new Date(),
}: NewTokenDialogProps) {
  const toast = useToast();
  const [draft, setDraft] = useState<TokenDraft>({ ...BLANK, ...preset });
  const [day, setDay] = useState<Date | null>(() => untilStart(now()));
  const [busy, setBusy] = useState(false);
  const [made, setMade] = useState<{ token: ApiToken; secret: string } | null>(null);
  const change = (next: Partial<TokenDraft>) => setDraft((d) => ({ ...d, ...next }));

  const name = draft.name.trim();
  const end = expiryEnd(draft.expiry, day, now());
  const ready = !!name && (draft.areas === null || draft.areas.length > 0) && end.ok;

  const make = async () => {
    if (!ready || busy) return;
    setBusy(true);
    try {
      const answer = await client.create({
        name,
        access: draft.access,
        areas: draft.areas ?? [],
        expiresAt: end.ok && end.at ? end.at.toISOString() : null,
      });
      setMade({ token: answer.token, secret: answer.secret });
      onMade(answer.token);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  if (made) {
    return (
      // Its own dialog, not the form's with new props: Escape and the scrim are off from the
      // first paint.
      <Modal
        key="secret"
        header="Copy your token"
        width={560}
        className="pm-token-dialog pm-token-dialog--secret"
        closeOnScrim={false}
        onClose={() => {}}
        footer={<Button onClick={onClose}>Done</Button>}
      >
        <MadeToken {...made} server={server} system={system} />
      </Modal>
    );
  }

  const toggleArea = (id: string) => {
    const areas = draft.areas ?? [];
    change({ areas: areas.includes(id) ? areas.filter((a) => a !== id) : [...areas, id] });
  };

  return (
    <Modal
      header="New API token"
      width={560}
      className="pm-token-dialog"
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ready || busy} onClick={() => void make()}>
            {busy ? "Making…" : "Make token"}
          </Button>
        </>
      }
    >
      <form
        className="pm-token-form"
        onSubmit={(e) => {
          e.preventDefault();
          void make();
        }}
      >
        <Field label="Name" hint="What it's for, so you know which to revoke later.">
          <TextInput
            value={draft.name}
            maxLength={NAME_MAX}
            placeholder="Laptop CLI, deploy script…"
            autoFocus
            onChange={(e) => change({ name: e.target.value })}
          />
        </Field>
        <Choices
          legend="What it can do"
          options={ACCESS_LEVELS}
          value={draft.access}
          onChange={(id) => change({ access: id as TokenAccess })}
        />
        <Toggle
          label="Every area"
          detail="Or only the parts of Pellmora you pick."
          checked={draft.areas === null}
          onChange={(on) => change({ areas: on ? null : DEFAULT_AREAS })}
        />
        {draft.areas !== null && (
          <ChipGroup
            label="Areas"
            chips={AREAS}
            pressed={(id) => draft.areas!.includes(id)}
            onPress={toggleArea}
          />
        )}
        <div className="pm-token-form__expiry" role="group" aria-label="Expires">
          <div className="pm-field__label">Expires</div>
          <ChipGroup
            chips={EXPIRY_CHOICES}
            pressed={(id) => draft.expiry === id}
            onPress={(id) => change({ expiry: id as ExpiryChoice })}
          />
          {draft.expiry === "until" && (
            <div className="pm-token-form__until">
              <div className="pm-field__label">Expires on</div>
              <DayPicker
                label="Expires on"
                value={day}
                min={untilMin(now())}
                now={now}
                onChange={setDay}
              />
              <div className="pm-field__hint">It stops working at the end of that day.</div>
            </div>
          )}
          {draft.expiry === "never" && (
            <Banner tone="warning">
              A token that never expires works until someone revokes it.
            </Banner>
          )}
        </div>
      </form>
    </Modal>
  );
}

interface ChipGroupProps {
  label?: string;
  chips: readonly { id: string; label: string }[];
  pressed: (id: string) => boolean;
  onPress: (id: string) => void;
}

/** A row of toggles. */
function ChipGroup({ label, chips, pressed, onPress }: ChipGroupProps) {
  return (
    <div className="pm-chips" role={label ? "group" : undefined} aria-label={label}>
      {chips.map((c) => (
        <button
          key={c.id}
          type="button"
          className="pm-chip"
          aria-pressed={pressed(c.id)}
          onClick={() => onPress(c.id)}
        >
          {c.label}
        </button>
      ))}
    </div>
  );
}

interface MadeTokenProps {
  token: ApiToken;
  secret: string;
  server: string;
  system: System;
}

function MadeToken({ token, secret, server, system }: MadeTokenProps) {
  return (
    <div className="pm-token-made">
      <p>
        “<Isolate>{token.name}</Isolate>” is ready: {madeSummary(token)}.
      </p>
      <SecretValue secret={secret} />
      <TerminalBlock
        label="Terminal · install the command, then sign in with the copied token"
        lines={[installLine(system), signInLine(system, server)]}
      />
      <Banner tone="warning" icon="shield-alert">
        This token is shown only once. Copy it now. It acts as you: keep it out of shared files and
        chats. If you lose it, revoke it and make another.
      </Banner>
    </div>
  );
}
