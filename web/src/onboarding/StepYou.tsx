import { useState } from "react";
import { Echo, Field, TextInput } from "../ui";
import { errorText } from "../lib/api/errors";
import { useSession } from "../lib/accounts/session";
import type { Me } from "../lib/api/types";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { savedTitle, withUserName } from "./state";
import { firstName, withoutScheme } from "./text";

export function StepYou({
  state,
  update,
  next,
  api,
  left,
  machine,
}: StepProps & { machine: string }) {
  const session = useSession();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const saved = { name: session.me?.user?.name ?? "", title: savedTitle(session.me) };
  const name = state.name.trim();

  const submit = async () => {
    const title = state.title.trim();
    if (name === saved.name && title === saved.title) {
      next();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const reply = await api.updateMe<Me>({ name, title });
      if (reply && typeof reply === "object" && reply.user) session.setMe(reply);
      next();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const first = firstName(state.name) || firstName(saved.name);
  return (
    <form
      className="pm-onb__step"
      onSubmit={(event) => {
        event.preventDefault();
        if (name && !busy) void submit();
      }}
    >
      <StepHead
        kicker="Welcome"
        title={
          <>
            Let's set you up, <Echo value={first} />.
          </>
        }
        lead="Two minutes. People and agents will see this next to everything you write."
      />
      <Field label="Your name">
        <TextInput
          value={state.name}
          required
          autoFocus
          autoComplete="name"
          onChange={(e) => {
            const typed = e.target.value;
            update((s) => withUserName(s, typed, machine));
          }}
        />
      </Field>
      <Field label="What you do" hint="Optional. Agents read it for context.">
        <TextInput
          value={state.title}
          placeholder="e.g. Founder, backend"
          onChange={(e) => update({ title: e.target.value })}
        />
      </Field>
      {session.account && (
        <p className="pm-onb__note">
          Signed in to {withoutScheme(session.account.server)} as {session.account.email}
        </p>
      )}
      <StepFooter left={left} error={error} submit={{ disabled: !name, busy, form: true }} />
    </form>
  );
}
