// Settings › Workspace › Email: the SMTP server invites go out through.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Field, Select } from "../../ui";
import { FlowFigure, SectionHead, SettingsGroup } from "../../settings";
import {
  Button,
  Details,
  FormActions,
  FormError,
  OwnerGate,
  PresetRow,
  RemoveButton,
  SecretField,
  SecretKeyWarning,
  ServiceForm,
  TextField,
  useDraft,
  useIsOwner,
  useRemove,
  useRun,
  useStore,
  useWorkspaceSettings,
  useSave,
  type FormPartProps,
} from "./common";
import {
  MAIL_PRESETS,
  mailBody,
  mailDraft,
  mailPasswordMissing,
  mailReady,
  onlyDigits,
  portProblem,
  readOnly,
  type MailPreset,
} from "./logic";
import type { MailSettings, WorkspaceSettings } from "./types";
import "./services.css";

const security = (secure: boolean) => (secure ? "TLS" : "STARTTLS");

export function EmailPage() {
  const ws = useWorkspace();
  const owner = useIsOwner();
  const on = ws.capabilities.mail === true;
  const settings = useWorkspaceSettings(owner);
  const mail = settings.value?.mail ?? null;
  const serverMail = on && !mail;

  return (
    <div className="ws-svc">
      <SectionHead
        title="Email"
        badge={on ? "On" : "Off"}
        sub={
          serverMail
            ? "Invites go out with the server's email settings. Add your own SMTP server to send from your domain."
            : on
              ? "Invites can be emailed from Invitations."
              : "An SMTP server, so invites can be emailed. Without one, share the invite code yourself."
        }
      />
      <FlowFigure
        title="How invites are emailed"
        state={on ? "on" : "off"}
        caption={
          mail
            ? `Invites go out from ${mail.from}.`
            : on
              ? "Invites go out with the server's email settings."
              : "No SMTP server, so share the invite code yourself."
        }
        nodes={[
          { icon: "user-plus", label: "An invite", detail: "Sent from Invitations" },
          {
            icon: "server",
            label: "SMTP server",
            detail: mail ? mail.host : on ? "The server's own" : "Yours: Gmail, Resend…",
          },
          {
            icon: "inbox",
            label: "Their inbox",
            detail: mail ? mail.from : "With the invite link",
          },
        ]}
      />
      <OwnerGate owner={owner} loaded={settings}>
        {(value) => <OwnerPart settings={value} on={on} onSaved={settings.set} />}
      </OwnerGate>
    </div>
  );
}

interface OwnerPartProps {
  settings: WorkspaceSettings;
  on: boolean;
  onSaved(settings: WorkspaceSettings): void;
}

function OwnerPart({ settings, on, onSaved }: OwnerPartProps) {
  const { api, user } = useWorkspace();
  const mail = settings.mail;
  const [editing, setEditing] = useState(false);
  const store = useStore(onSaved);
  const { busy, remove } = useRemove();
  const test = useRun();
  const formOpen = editing || (!mail && !on);
  const address = user?.email ?? "";

  return (
    <>
      {!settings.canStoreSecrets && <SecretKeyWarning />}
      {!editing && (mail || on) && (
        <SettingsGroup title="SMTP server">
          {mail ? (
            <Details
              rows={[
                ["Server", `${mail.host}:${mail.port}`],
                ["Security", security(mail.secure)],
                ["Username", mail.user || "None: sends without signing in"],
                ["From", mail.from],
              ]}
            />
          ) : (
            <p className="ws-svc__muted">Invites go out with the server's email settings.</p>
          )}
          <FormError error={test.error} />
          <FormActions>
            {on && (
              <Button
                variant="secondary"
                size="sm"
                disabled={test.busy !== null}
                onClick={() =>
                  void test.run(
                    "test",
                    () => api.testMail(address || undefined),
                    `Test email sent to ${address}`,
                  )
                }
              >
                {test.busy ? "Sending…" : "Send me a test"}
              </Button>
            )}
            <Button variant="secondary" size="sm" onClick={() => setEditing(true)}>
              {mail ? "Edit" : "Use your own SMTP"}
            </Button>
            {mail && (
              <RemoveButton
                label="Turn off"
                confirm="Remove the workspace's email settings"
                disabled={busy}
                onConfirm={() =>
                  void remove(
                    () => api.removeMail<WorkspaceSettings>(),
                    "Workspace email settings removed",
                  ).then(store)
                }
              />
            )}
          </FormActions>
        </SettingsGroup>
      )}
      {formOpen && (
        <MailForm
          stored={mail}
          locked={readOnly(settings.canStoreSecrets)}
          onCancel={mail || on ? () => setEditing(false) : undefined}
          onSaved={async (answer) => {
            if (await store(answer)) setEditing(false);
          }}
        />
      )}
    </>
  );
}

function MailForm({ stored, locked, onCancel, onSaved }: FormPartProps<MailSettings>) {
  const { api } = useWorkspace();
  const [draft, set] = useDraft(() => mailDraft(stored));
  const [preset, setPreset] = useState<MailPreset | null>(null);
  const { busy, error, save } = useSave(onSaved, () => set({ password: "" }));
  const pick = (p: MailPreset) => {
    setPreset(p);
    set({ host: p.host, port: String(p.port), secure: p.secure, user: p.user ?? draft.user });
  };
  const off = locked || busy;

  return (
    <ServiceForm
      title="Your own SMTP server"
      label="Email"
      onSubmit={() =>
        void save(
          false,
          () => api.saveMail<WorkspaceSettings>(mailBody(draft)),
          "Email is set up. Send yourself a test.",
        )
      }
      error={error}
      submit={busy ? "Saving…" : "Save"}
      submitDisabled={off || !mailReady(draft, stored)}
      busy={busy}
      onCancel={onCancel}
    >
      <PresetRow presets={MAIL_PRESETS} picked={preset} onPick={pick} disabled={off} />
      <TextField
        label="SMTP server"
        mono
        placeholder="smtp.example.com"
        value={draft.host}
        disabled={off}
        onChange={(host) => set({ host })}
      />
      <TextField
        label="Port"
        mono
        numeric
        value={draft.port}
        disabled={off}
        error={draft.port === "" ? null : portProblem(draft.port)}
        onChange={(port) => set({ port: onlyDigits(port) })}
      />
      <Field label="Security">
        <Select
          aria-label="Security"
          value={draft.secure ? "tls" : "starttls"}
          disabled={off}
          options={[
            { value: "starttls", label: "STARTTLS" },
            { value: "tls", label: "TLS" },
          ]}
          onChange={(e) => set({ secure: e.target.value === "tls" })}
        />
      </Field>
      <TextField
        label="Username"
        value={draft.user}
        disabled={off}
        onChange={(user) => set({ user })}
      />
      <SecretField
        label="Password"
        value={draft.password}
        stored={stored?.passwordSet === true}
        disabled={off}
        onChange={(password) => set({ password })}
        error={
          mailPasswordMissing(draft, stored) ? "Enter the password for this username." : undefined
        }
      />
      <TextField
        label="From"
        hint="Who invites come from. Your provider must allow this address."
        placeholder="Pellmora <invites@example.com>"
        value={draft.from}
        disabled={off}
        onChange={(from) => set({ from })}
      />
    </ServiceForm>
  );
}
