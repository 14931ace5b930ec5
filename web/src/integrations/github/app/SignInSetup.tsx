// Turning on signing in with GitHub for an app made before it existed: the callback address
// goes into the app on GitHub, and a client secret made there is pasted here.
import { useState, type ReactNode } from "react";
import { Button, Field, TextInput, useCopyFeedback } from "../../../ui";
import type { PanelKit } from "./kit";

const COPIED_MS = 1800;

/** An address with "Copy". */
export function CopyLine({ value, label }: { value: string; label: string }) {
  const { copied, copy } = useCopyFeedback(COPIED_MS);
  return (
    <span className="pm-gh__copy">
      <code aria-label={label}>{value}</code>
      <Button size="sm" variant="ghost" icon="copy" onClick={() => void copy(value)}>
        {copied ? "Copied" : "Copy"}
      </Button>
    </span>
  );
}

/** A secret typed here: never filled in by the browser, never kept beyond sending it. */
export const SECRET_INPUT = { autoComplete: "off", spellCheck: false } as const;

/** A password field for a secret, in a labelled field. */
export function SecretField({
  label,
  hint,
  value,
  onChange,
}: {
  label: string;
  hint?: string;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <Field label={label} hint={hint}>
      <TextInput
        type="password"
        {...SECRET_INPUT}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </Field>
  );
}

/** A form that sends on submit (Enter too) rather than navigating. */
export function SendForm({
  className,
  onSend,
  children,
}: {
  className: string;
  onSend: () => void;
  children: ReactNode;
}) {
  return (
    <form
      className={className}
      onSubmit={(e) => {
        e.preventDefault();
        onSend();
      }}
    >
      {children}
    </form>
  );
}

export function SignInSetup({
  kit,
  stepThree,
  button,
  done,
}: {
  kit: PanelKit;
  /** The third step, after "Under Client secrets, ". */
  stepThree: string;
  button: string;
  done: string;
}) {
  const { settings, busy, run, client, open } = kit;
  const [secret, setSecret] = useState("");
  const save = async () => {
    const clientSecret = secret.trim();
    // An empty secret would turn signing in off rather than on.
    if (!clientSecret) return;
    setSecret("");
    await run("sign-in", () => client.saveSignIn({ clientSecret }), done);
  };
  return (
    <div className="pm-gh__setup">
      <ol className="pm-gh__steps">
        <li>
          {settings.appSettingsUrl ? (
            <Button size="sm" variant="link" onClick={() => open(settings.appSettingsUrl)}>
              Open the app on GitHub
            </Button>
          ) : (
            "Open the app's settings on GitHub."
          )}
        </li>
        <li>
          Add this <strong>Callback URL</strong>:{" "}
          {settings.signInCallbackUrl && (
            <CopyLine value={settings.signInCallbackUrl} label="Callback URL" />
          )}
        </li>
        <li>
          Under <strong>Client secrets</strong>, {stepThree}
        </li>
      </ol>
      <SendForm className="pm-gh__row" onSend={() => void save()}>
        <SecretField label="Client secret" value={secret} onChange={setSecret} />
        <Button size="sm" type="submit" disabled={busy !== null || !secret.trim()}>
          {button}
        </Button>
      </SendForm>
    </div>
  );
}
