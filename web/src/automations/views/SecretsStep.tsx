// A webhook's URL and signing secret, shown once after they were made. They live only in this
// view's props: never stored, logged, put in a toast or in the page's address.
import { Button, Field, TextInput, useCopyText, useToast } from "../../ui";
import {
  ONLY_NOW_TEXT,
  SIGNATURE_AFTER,
  SIGNATURE_BEFORE,
  SIGNATURE_HEADER,
  type SecretsStep as Step,
} from "../editor";

/** Copies a secret through the app's clipboard writer; the toast never repeats it. */
export function useCopySecret(): (text: string) => Promise<boolean> {
  const copyText = useCopyText();
  const toast = useToast();
  return async (text) => {
    const ok = await Promise.resolve(copyText(text)).catch(() => false);
    toast(ok ? "Copied" : "Couldn't copy it.", { tone: ok ? "ok" : "danger" });
    return ok;
  };
}

function SecretField({ label, value }: { label: string; value: string }) {
  const copy = useCopySecret();
  return (
    <Field label={label}>
      <div className="pm-auto-secret">
        <TextInput
          mono
          readOnly
          autoComplete="off"
          spellCheck={false}
          value={value}
          onFocus={(e) => e.currentTarget.select()}
        />
        <Button size="sm" variant="secondary" icon="copy" onClick={() => void copy(value)}>
          Copy
        </Button>
      </div>
    </Field>
  );
}

export function SecretsStep({ step }: { step: Step }) {
  return (
    <div className="pm-auto-secrets">
      <p>{step.intro}</p>
      <SecretField label="Webhook URL" value={step.url} />
      {step.signingSecret && (
        <>
          <SecretField label="Signing secret" value={step.signingSecret} />
          <p className="pm-auto-hint">
            {SIGNATURE_BEFORE}
            <code>{SIGNATURE_HEADER}</code>
            {SIGNATURE_AFTER}
          </p>
        </>
      )}
      {step.onlyNow && <p className="pm-auto-note">{ONLY_NOW_TEXT}</p>}
    </div>
  );
}
