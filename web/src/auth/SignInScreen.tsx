import { useEffect, useState, type FormEvent } from "react";
import { Button, Echo, EchoText, Field, TextInput, Spinner, Banner } from "../ui";
import { createApi } from "../lib/api/client";
import { errorText } from "../lib/api/errors";
import { serverHost } from "../lib/api/server";
import { useSession } from "../lib/accounts/session";
import { AuthFrame } from "./AuthFrame";

type Mode = "login" | "signup";

export const NO_USER_TEXT = "That server didn't sign you in. Try again.";

export function SignInScreen({ server }: { server: string }) {
  const session = useSession();
  const [mode, setMode] = useState<Mode>("login");
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const canCancel = session.accounts.length > 0;
  const signup = mode === "signup";

  const cancel = () => {
    session.cancelPendingServer();
    session.cancelAddServer();
  };

  useEffect(() => {
    if (!canCancel) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      session.cancelPendingServer();
      session.cancelAddServer();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [canCancel, session]);

  const ready = !!email.trim() && !!password && (!signup || !!name.trim()) && !busy;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    setBusy(true);
    setError(null);
    try {
      const api = createApi(server);
      const reply = signup
        ? await api.signup({ name: name.trim(), email: email.trim(), password })
        : await api.login({ email: email.trim(), password });
      if (!session.completeSignIn(server, reply.token, reply.me, mode)) {
        setError(NO_USER_TEXT);
        setBusy(false);
      }
    } catch (err) {
      setError(errorText(err));
      setBusy(false);
    }
  };

  const switchMode = () => {
    setMode(signup ? "login" : "signup");
    setError(null);
  };

  return (
    <AuthFrame>
      <h1 className="pm-auth__title">{signup ? "Create your account" : "Sign in"}</h1>
      <div className="pm-auth__server">
        <span className="pm-auth__dot" aria-hidden="true" />
        <span className="pm-auth__host">
          <Echo value={serverHost(server)} />
        </span>
        <Button variant="link" size="sm" onClick={() => session.cancelPendingServer()}>
          change
        </Button>
      </div>
      {error && (
        <Banner tone="danger">
          <EchoText text={error} values={[email.trim(), name.trim(), server, serverHost(server)]} />
        </Banner>
      )}
      <form className="pm-auth__fields" onSubmit={(e) => void submit(e)} noValidate>
        {signup && (
          <Field label="Your name" hint="Shown to your team and your agents.">
            <TextInput
              autoFocus
              name="name"
              autoComplete="name"
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </Field>
        )}
        <Field label="Email">
          <TextInput
            key={mode}
            autoFocus={!signup}
            type="email"
            name="email"
            autoComplete="email"
            autoCapitalize="none"
            spellCheck={false}
            invalid={!!error}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </Field>
        <Field label="Password" hint={signup ? "At least 8 characters." : undefined}>
          <TextInput
            type="password"
            name="password"
            minLength={signup ? 8 : undefined}
            autoComplete={signup ? "new-password" : "current-password"}
            invalid={!!error}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </Field>
        <Button type="submit" size="lg" full disabled={!ready}>
          {busy ? (
            <>
              <Spinner /> {signup ? "Creating your account…" : "Signing in…"}
            </>
          ) : signup ? (
            "Create account"
          ) : (
            "Sign in"
          )}
        </Button>
      </form>
      <div className="pm-auth__footer">
        <span>{signup ? "Already have an account?" : "New here?"}</span>{" "}
        <Button variant="link" onClick={switchMode}>
          {signup ? "Sign in" : "Create an account"}
        </Button>
        {canCancel && (
          <Button variant="link" className="pm-auth__cancel" onClick={cancel}>
            Cancel
          </Button>
        )}
      </div>
    </AuthFrame>
  );
}
