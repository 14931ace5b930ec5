// The detail's webhook: its URL (while this server still shows it), rotating and revoking, and
// the calls held while it was paused. A rotated URL and signing secret go straight to the
// webhook step and nowhere else.
import { useCallback, useEffect, useState } from "react";
import { longStamp, relativeTime } from "../../lib/dates";
import { Button, ConfirmButton, Field, TextInput, useCopyText, useToast } from "../../ui";
import { HELD_SHOWN, heldHeading, rotatedToast, webhookHintText } from "../detail";
import { heldPreview } from "../payload";
import type { Automation, HeldCall, Secrets } from "../types";
import { useClient } from "./useClient";
import { useCopySecret } from "./SecretsStep";
import type { AutomationActions } from "./useActions";

export interface DetailWebhookProps {
  automation: Automation;
  actions: AutomationActions;
  /** Opens the webhook step with a new URL (and secret). */
  onSecrets(secrets: Secrets): void;
}

export function DetailWebhook({ automation: a, actions, onSecrets }: DetailWebhookProps) {
  const client = useClient();
  const copyText = useCopySecret();
  // The rotation's own toasts say whether the copy worked.
  const writeClipboard = useCopyText();
  const toast = useToast();
  const hook = a.hook;

  const rotate = () =>
    actions.act(async () => {
      const answer = await client.rotateWebhook(a.id, !!hook?.signed);
      actions.put(answer.automation);
      const secrets = answer.secrets;
      if (!secrets) return;
      const copied = await Promise.resolve(writeClipboard(secrets.url)).catch(() => false);
      // The webhook step shows the new signing secret, so the toast is an unsigned hook's.
      const said = rotatedToast(false, copied);
      toast(said.text, said.tone ? { tone: said.tone } : undefined);
      onSecrets(secrets);
    });

  const revoke = () =>
    actions.act(
      async () => {
        const answer = await client.revokeWebhook(a.id);
        actions.put(answer);
        await actions.refresh(a.id);
      },
      () => "Webhook revoked",
    );

  return (
    <section className="pm-auto-section" aria-label="Webhook">
      <h3 className="pm-auto-h">Webhook{hook?.signed ? " · signed" : ""}</h3>
      {!hook ? (
        <p className="pm-auto-hint">It has no URL yet: edit it and save to make one.</p>
      ) : (
        <>
          {hook.url ? (
            <Field label="Webhook URL">
              <div className="pm-auto-secret">
                <TextInput mono readOnly autoComplete="off" spellCheck={false} value={hook.url} />
                <Button
                  size="sm"
                  variant="secondary"
                  icon="copy"
                  onClick={() => void copyText(hook.url!)}
                >
                  Copy
                </Button>
              </div>
            </Field>
          ) : (
            <p className="pm-auto-hint">{webhookHintText(hook.hint)}</p>
          )}
          <div className="pm-auto-actions">
            <ConfirmButton
              confirmLabel="The old URL stops working"
              disabled={actions.busy}
              onConfirm={() => void rotate()}
            >
              Rotate
            </ConfirmButton>
            <ConfirmButton
              confirmLabel="Turn its webhook off"
              disabled={actions.busy}
              onConfirm={() => void revoke()}
            >
              Revoke
            </ConfirmButton>
          </div>
          <HeldCalls automation={a} actions={actions} />
        </>
      )}
    </section>
  );
}

function HeldCalls({
  automation: a,
  actions,
}: {
  automation: Automation;
  actions: AutomationActions;
}) {
  const client = useClient();
  const [held, setHeld] = useState<HeldCall[]>([]);
  const load = useCallback(async () => {
    try {
      setHeld(await client.deliveries(a.id, "held"));
    } catch {
      setHeld([]);
    }
  }, [client, a.id]);
  const count = a.hook?.held ?? 0;
  useEffect(() => {
    void load();
  }, [load, count, a.paused]);

  const n = Math.max(held.length, count);
  if (n === 0) return null;
  const decide = (action: "replay" | "discard") =>
    actions.act(
      async () => {
        const answer = await client.decideDeliveries(a.id, action);
        await actions.refresh(a.id);
        await load();
        return answer;
      },
      (answer) => (action === "replay" ? `Replaying ${answer.count}` : "Discarded"),
    );

  return (
    <div className="pm-auto-held" aria-label="Held calls" role="group">
      <p>{heldHeading(n)}</p>
      <ul>
        {held.slice(0, HELD_SHOWN).map((call) => (
          <li key={call.id}>
            <time dateTime={call.receivedAt} title={longStamp(call.receivedAt)}>
              {relativeTime(call.receivedAt)}
            </time>
            <pre className="pm-auto-text">{heldPreview(call.preview)}</pre>
          </li>
        ))}
      </ul>
      <div className="pm-auto-actions">
        <Button
          size="sm"
          variant="secondary"
          disabled={actions.busy || a.paused}
          title="Runs the ten oldest now"
          onClick={() => void decide("replay")}
        >
          Replay
        </Button>
        <ConfirmButton
          confirmLabel={`Discard ${n}`}
          disabled={actions.busy}
          onConfirm={() => void decide("discard")}
        >
          Discard
        </ConfirmButton>
      </div>
      <p className="pm-auto-hint">Held calls are kept 7 days (1,000 at most).</p>
    </div>
  );
}
