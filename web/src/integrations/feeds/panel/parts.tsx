// Small pieces of the feed panel: a secret typed once and sent, a value shown with "Copy", and
// text with bold parts.
import { useState, type ReactNode } from "react";
import { Button, TextInput, useCopyText, useToast, COPY_FAILED_TEXT } from "../../../ui";
import type { TextInputProps } from "../../../ui/fields";
import type { Emphasised } from "../services";
import { toSend } from "./rules";

export function EmphasisedText({ parts }: { parts: Emphasised }) {
  return (
    <>{parts.map((part, i) => (typeof part === "string" ? part : <b key={i}>{part.bold}</b>))}</>
  );
}

/** A password field no browser fills or checks the spelling of. */
export function SecretInput(props: TextInputProps) {
  // Browsers fill saved passwords into fields marked only "off".
  return (
    <TextInput mono type="password" autoComplete="new-password" spellCheck={false} {...props} />
  );
}

interface SecretFieldProps {
  /** The field's accessible name. */
  label: string;
  placeholder: string;
  button: string;
  disabled: boolean;
  /** Sends a non-blank, trimmed value; a blank one is never sent. */
  onSend(value: string): Promise<unknown>;
  extra?: ReactNode;
}

/** A password field whose value lives only here, and is cleared once it was sent. */
export function SecretField({
  label,
  placeholder,
  button,
  disabled,
  onSend,
  extra,
}: SecretFieldProps) {
  const [value, setValue] = useState("");
  const ready = toSend(value);
  const send = () => {
    if (!ready || disabled) return;
    setValue("");
    void onSend(ready);
  };
  return (
    <div className="pm-feed__secret">
      <SecretInput
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter") return;
          e.preventDefault();
          send();
        }}
      />
      <Button size="sm" variant="secondary" disabled={disabled || !ready} onClick={send}>
        {button}
      </Button>
      {extra}
    </div>
  );
}

/** A value with its "Copy" button, toasting `copied`. */
export function CopyValue({
  name,
  value,
  copied,
}: {
  name: string;
  value: string;
  copied: string;
}) {
  const copy = useCopyText();
  const toast = useToast();
  const onCopy = async () => {
    let ok: boolean;
    try {
      ok = await copy(value);
    } catch {
      ok = false;
    }
    toast(ok ? copied : COPY_FAILED_TEXT, ok ? undefined : { tone: "danger" });
  };
  return (
    <div className="pm-feed__copy">
      <span className="pm-feed__copy-name">{name}</span>
      <code className="pm-feed__copy-value">{value}</code>
      <Button size="sm" variant="secondary" icon="copy" onClick={() => void onCopy()}>
        Copy
      </Button>
    </div>
  );
}
