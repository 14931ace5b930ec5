import { useState } from "react";
import { Button, Divider, TextInput, useCopyFeedback } from "../ui";
import { errorText } from "../lib/api/errors";
import { useSession } from "../lib/accounts/session";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { inviteCode, mailIsOn, workspaceName } from "./state";
import { addressesToSend, inviteLink, listAddresses, sendButtonText } from "./text";

export const COPIED_MS = 1600;

function CopyButton({ text, label }: { text: string; label: string }) {
  const { copied, copy } = useCopyFeedback(COPIED_MS);
  return (
    <Button variant="secondary" size="sm" icon="copy" onClick={() => void copy(text)}>
      {copied ? "Copied" : label}
    </Button>
  );
}

export function StepTeammates({ state, update, next, wsApi, left }: StepProps) {
  const session = useSession();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mail = mailIsOn(state);
  const name = workspaceName(state) ?? "your workspace";
  const toSend = addressesToSend(state.invites, state.invited);
  const code = inviteCode(state);
  const server = session.account?.server ?? "";

  const send = async () => {
    if (!wsApi) return;
    setBusy(true);
    setError(null);
    try {
      const reply = await wsApi.sendInvites(toSend);
      const sent = (reply.sent ?? []).map((a) => a.toLowerCase());
      const failed = reply.failed ?? [];
      update((s) => ({ invited: [...s.invited, ...sent.filter((a) => !s.invited.includes(a))] }));
      if (failed.length > 0) setError(`Couldn't send to ${listAddresses(failed)}.`);
      else next();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const setInvite = (index: number, value: string) =>
    update((s) => ({ invites: s.invites.map((v, i) => (i === index ? value : v)) }));

  return (
    <div className="pm-onb__step">
      <StepHead
        title={`Who else is in ${name}?`}
        lead={
          mail
            ? "They'll get an email with the invite code. You can do this later from Workspace & invite."
            : "Share the invite code with them. You can do this later from Workspace & invite."
        }
      />
      {mail ? (
        <div className="pm-onb__invites">
          {state.invites.map((value, index) => (
            <div className="pm-onb__invite" key={index}>
              <TextInput
                type="email"
                aria-label={`Email address ${index + 1}`}
                placeholder="name@yourcompany.com"
                value={value}
                onChange={(e) => setInvite(index, e.target.value)}
              />
              {state.invites.length > 1 && (
                <Button
                  variant="ghost"
                  size="sm"
                  onClick={() =>
                    update((s) => ({ invites: s.invites.filter((_, i) => i !== index) }))
                  }
                >
                  Remove
                </Button>
              )}
            </div>
          ))}
          <Button
            variant="link"
            icon="plus"
            onClick={() => update((s) => ({ invites: [...s.invites, ""] }))}
          >
            Add another
          </Button>
          {state.invited.length > 0 && (
            <p className="pm-onb__note" role="status">
              Sent to {listAddresses(state.invited)}.
            </p>
          )}
        </div>
      ) : (
        <p className="pm-onb__note">
          Email isn't set up for this workspace yet. Share the code or link instead, or add email
          later in Workspace & invite.
        </p>
      )}
      {code && (
        <>
          {mail && <Divider>or share the code</Divider>}
          <div className="pm-onb__code">
            <code aria-label="Invite code">{code}</code>
            <CopyButton text={code} label="Copy" />
            <CopyButton text={inviteLink(server, code)} label="Copy invite link" />
          </div>
        </>
      )}
      <StepFooter
        left={left}
        error={error}
        echoes={toSend}
        skip={mail ? { label: "Skip for now", onClick: next } : null}
        submit={
          mail
            ? {
                label: sendButtonText(toSend.length),
                disabled: toSend.length === 0 || !wsApi,
                busy,
                onClick: () => void send(),
              }
            : { onClick: next }
        }
      />
    </div>
  );
}
