// What every services page shares: the settings load, the owners' warning and line, secret
// fields, preset buttons, details lists and the inline error.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { Button, ConfirmButton, Field, Icon, TextInput, useToast } from "../../ui";
import { SettingsGroup } from "../../settings";
import { cleanError } from "./logic";
import type { WorkspaceSettings } from "./types";

export const OWNERS_ONLY = "Only workspace owners can change this.";
export const SECRET_KEY_WARNING =
  "Set PELLMORA_SECRET_KEY on the server to store credentials. See docs/self-hosting.md.";

export function useIsOwner(): boolean {
  return useWorkspace().me?.role === "owner";
}

export interface Loaded<T> {
  value: T | null;
  error: string | null;
  set(value: T): void;
}

/** Loads something owners read (only when `enabled`); `set` takes a save's answer. */
export function useLoaded<T>(load: () => Promise<T>, enabled: boolean): Loaded<T> {
  const [value, setValue] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    load().then(
      (v) => live && setValue(v),
      (e: unknown) => live && setError(cleanError(errorText(e))),
    );
    return () => {
      live = false;
    };
  }, [load, enabled]);
  return { value, error, set: setValue };
}

/** The workspace settings, for owners. */
export function useWorkspaceSettings(owner: boolean): Loaded<WorkspaceSettings> {
  const { api } = useWorkspace();
  const load = useCallback(() => api.workspaceSettings<WorkspaceSettings>(), [api]);
  return useLoaded(load, owner);
}

/** "Loading…" or the load's error, until the settings are here. */
export function LoadState({ error }: { error: string | null }) {
  return error ? (
    <p className="ws-svc__error" role="alert">
      {error}
    </p>
  ) : (
    <p className="ws-svc__muted">Loading…</p>
  );
}

export function SecretKeyWarning({ children = SECRET_KEY_WARNING }: { children?: ReactNode }) {
  return (
    <p className="ws-svc__warning" role="note">
      <Icon name="shield-alert" size={16} />
      <span>{children}</span>
    </p>
  );
}

export function OwnersLine() {
  return <p className="ws-svc__muted ws-svc__owners">{OWNERS_ONLY}</p>;
}

export function FormError({ error }: { error: string | null }) {
  return error ? (
    <p className="ws-svc__error" role="alert">
      {error}
    </p>
  ) : null;
}

export interface SecretFieldProps {
  label: string;
  value: string;
  onChange(value: string): void;
  /** One is stored: the field says so and may stay empty. */
  stored: boolean;
  disabled?: boolean;
  hint?: ReactNode;
  error?: ReactNode;
}

/** A credential: never shown, never prefilled, kept out of the browser's password store. */
export function SecretField({
  label,
  value,
  onChange,
  stored,
  disabled,
  hint,
  error,
}: SecretFieldProps) {
  return (
    <Field
      label={label}
      hint={stored ? "Saved. Leave empty to keep it." : hint}
      error={error || undefined}
    >
      <TextInput
        mono
        type="password"
        autoComplete="new-password"
        spellCheck={false}
        placeholder={stored ? "••••••••••••" : undefined}
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </Field>
  );
}

export interface PresetRowProps<P extends { label: string; note: string }> {
  presets: readonly P[];
  picked: P | null;
  onPick(preset: P): void;
  disabled?: boolean;
}

/** "Fill in for": one button per provider, with its first letter as a mark. */
export function PresetRow<P extends { label: string; note: string }>({
  presets,
  picked,
  onPick,
  disabled,
}: PresetRowProps<P>) {
  return (
    <div className="ws-svc__presets">
      <span className="ws-svc__muted">Fill in for</span>
      <div className="ws-svc__preset-buttons">
        {presets.map((p) => (
          <button
            key={p.label}
            type="button"
            className="ws-svc__preset"
            data-picked={picked === p || undefined}
            disabled={disabled}
            onClick={() => onPick(p)}
          >
            <span className="ws-svc__preset-mark" aria-hidden="true">
              {p.label.charAt(0)}
            </span>
            {p.label}
          </button>
        ))}
      </div>
      {picked && (
        <p className="ws-svc__note">
          {picked.label}: {picked.note}
        </p>
      )}
    </div>
  );
}

/** A list of labelled details. */
export function Details({ rows }: { rows: [string, ReactNode][] }) {
  return (
    <dl className="ws-svc__details">
      {rows.map(([label, value]) => (
        <div key={label} className="ws-svc__detail">
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

/**
 * Runs a save or a check: while it runs `busy` names it; a failure is shown inline (cleaned),
 * a success toasted.
 */
export function useRun() {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const run = useCallback(
    async <T,>(name: string, send: () => Promise<T>, done?: string | ((answer: T) => string)) => {
      setBusy(name);
      setError(null);
      try {
        const answer = await send();
        const text = typeof done === "function" ? done(answer) : done;
        if (text) toast(text);
        return answer;
      } catch (e) {
        setError(cleanError(errorText(e)));
        return undefined;
      } finally {
        setBusy(null);
      }
    },
    [toast],
  );
  return { busy, error, setError, run };
}

/** Turning off or removing: a failure is a danger toast and nothing changes. */
export function useRemove() {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const remove = useCallback(
    async <T,>(send: () => Promise<T>, done: string): Promise<T | undefined> => {
      setBusy(true);
      try {
        const answer = await send();
        toast(done);
        return answer;
      } catch (e) {
        toast(cleanError(errorText(e)), { tone: "danger" });
        return undefined;
      } finally {
        setBusy(false);
      }
    },
    [toast],
  );
  return { busy, remove };
}

/** Saving: stores the whole answer and reloads the workspace so capabilities follow. */
export function useStore(set: (value: WorkspaceSettings) => void) {
  const ws = useWorkspace();
  return useCallback(
    async (answer: WorkspaceSettings | undefined) => {
      if (!answer) return false;
      set(answer);
      await ws.reload().catch(() => undefined);
      return true;
    },
    [set, ws],
  );
}

export function FormActions({ children }: { children: ReactNode }) {
  return <div className="ws-svc__actions">{children}</div>;
}

/** The owner's part once the settings are here; others read who can change them. */
export function OwnerGate<T>({
  owner,
  loaded,
  children,
}: {
  owner: boolean;
  loaded: Loaded<T>;
  children(value: T): ReactNode;
}) {
  if (!owner) return <OwnersLine />;
  return loaded.value ? children(loaded.value) : <LoadState error={loaded.error} />;
}

export interface TextFieldProps {
  label: string;
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  hint?: ReactNode;
  error?: ReactNode;
  placeholder?: string;
  mono?: boolean;
  numeric?: boolean;
}

export function TextField({
  label,
  value,
  onChange,
  disabled,
  hint,
  error,
  placeholder,
  mono,
  numeric,
}: TextFieldProps) {
  return (
    <Field label={label} hint={hint} error={error || undefined}>
      <TextInput
        mono={mono}
        autoComplete="off"
        inputMode={numeric ? "numeric" : undefined}
        placeholder={placeholder}
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
    </Field>
  );
}

export interface ServiceFormProps {
  title: string;
  /** The form's accessible name. */
  label: string;
  onSubmit(): void;
  error: string | null;
  /** The save button's text, its busy text already chosen. */
  submit: string;
  submitDisabled: boolean;
  busy: boolean;
  onCancel?: () => void;
  children: ReactNode;
}

/** A service's form in its group: fields, the inline error, save and cancel. */
export function ServiceForm({
  title,
  label,
  onSubmit,
  error,
  submit,
  submitDisabled,
  busy,
  onCancel,
  children,
}: ServiceFormProps) {
  return (
    <SettingsGroup title={title}>
      <form
        className="ws-svc__form"
        aria-label={label}
        onSubmit={(e) => {
          e.preventDefault();
          onSubmit();
        }}
      >
        {children}
        <FormError error={error} />
        <FormActions>
          <Button type="submit" disabled={submitDisabled}>
            {submit}
          </Button>
          {onCancel && (
            <Button variant="ghost" disabled={busy} onClick={onCancel}>
              Cancel
            </Button>
          )}
        </FormActions>
      </form>
    </SettingsGroup>
  );
}

/** Turn off or remove, confirmed by a second click. */
export function RemoveButton({
  label,
  confirm,
  disabled,
  onConfirm,
}: {
  label: string;
  confirm: string;
  disabled: boolean;
  onConfirm(): void;
}) {
  return (
    <ConfirmButton
      variant="danger"
      confirmLabel={confirm}
      disabled={disabled}
      onConfirm={onConfirm}
    >
      {label}
    </ConfirmButton>
  );
}

/** What each service's form is given. */
export interface FormPartProps<S, A = WorkspaceSettings> {
  stored: S | null;
  locked: boolean;
  onCancel?: () => void;
  onSaved(answer: A): Promise<void>;
}

/**
 * Saving a form: nothing is sent while `blocked` (its problem shows once tried); the typed
 * secret is cleared whatever the answer, and a stored answer is handed on.
 */
export function useSave<A>(onSaved: (answer: A) => Promise<void>, clearSecret: () => void) {
  const { busy, error, run } = useRun();
  const [tried, setTried] = useState(false);
  const save = async (blocked: boolean, send: () => Promise<A>, done: string) => {
    setTried(true);
    if (blocked) return;
    const answer = await run("save", send, done);
    clearSecret();
    if (answer) await onSaved(answer);
  };
  return { busy: busy !== null, error, tried, save };
}

/** A form's draft and its setter of some fields. */
export function useDraft<T>(initial: () => T) {
  const [draft, setDraft] = useState(initial);
  const set = useCallback((change: Partial<T>) => setDraft((d) => ({ ...d, ...change })), []);
  return [draft, set] as const;
}

export { Button };
