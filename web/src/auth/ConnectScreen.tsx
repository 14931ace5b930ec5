import { useEffect, useState, type FormEvent } from "react";
import { Button, Echo, EchoText, Field, TextInput, Spinner } from "../ui";
import { probeServer } from "../lib/api/probe";
import { prepareTypedServer, serverHost } from "../lib/api/server";
import { useSession } from "../lib/accounts/session";
import { AuthFrame } from "./AuthFrame";
import { checkTypedServer, probeFailureText } from "./connect";

export interface ConnectScreenProps {
  /** Offered when the user came here to add another server. */
  onBack?: () => void;
}

export function ConnectScreen({ onBack }: ConnectScreenProps) {
  const session = useSession();
  const [address, setAddress] = useState("");
  // With the typed values it repeats, so they can be shown shortened.
  const [error, setError] = useState<{ text: string; echoes: string[] } | null>(null);
  const [checking, setChecking] = useState<string | null>(null);

  useEffect(() => {
    if (!onBack) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) onBack();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onBack]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!address.trim() || checking) return;
    const checked = checkTypedServer(address, (s) => session.accounts.some((a) => a.server === s));
    const echoes = (server: string) => [server, serverHost(server)];
    if (!checked.ok) {
      setError({ text: checked.error, echoes: echoes(prepareTypedServer(address)) });
      return;
    }
    setChecking(checked.server);
    try {
      await probeServer(checked.server);
      session.chooseServer(checked.server);
    } catch (err) {
      setError({ text: probeFailureText(checked.server, err), echoes: echoes(checked.server) });
      setChecking(null);
    }
  };

  return (
    <AuthFrame>
      <h1 className="pm-auth__title">Connect to your server</h1>
      <p className="pm-auth__lead">Pellmora is self-hosted. Enter the address your team uses.</p>
      <form className="pm-auth__fields" onSubmit={(e) => void submit(e)} noValidate>
        <Field
          label="Server address"
          hint="Starts with https://"
          error={error ? <EchoText text={error.text} values={error.echoes} /> : undefined}
        >
          <TextInput
            mono
            autoFocus
            name="server"
            value={address}
            placeholder="https://pellmora.example.com"
            autoComplete="url"
            autoCorrect="off"
            autoCapitalize="none"
            spellCheck={false}
            invalid={!!error}
            onChange={(e) => {
              setAddress(e.target.value);
              setError(null);
            }}
          />
        </Field>
        <Button type="submit" size="lg" full disabled={!address.trim() || !!checking}>
          {checking ? (
            <>
              <Spinner />
              <span className="pm-auth__checking">
                Checking <Echo value={serverHost(checking)} />…
              </span>
            </>
          ) : (
            "Connect"
          )}
        </Button>
      </form>
      {onBack && (
        <div className="pm-auth__footer">
          <Button variant="link" onClick={onBack}>
            Cancel
          </Button>
        </div>
      )}
    </AuthFrame>
  );
}
