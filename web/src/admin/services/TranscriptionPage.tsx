// Settings › Workspace › Transcription: the computers' own engines and an optional cloud provider.
import { useMemo, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Choices, Field, Select } from "../../ui";
import { FlowFigure, SectionHead, SettingsGroup } from "../../settings";
import { transcriptionClient } from "./client";
import {
  Button,
  Details,
  FormActions,
  FormError,
  LoadState,
  OwnersLine,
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
  TRANSCRIPTION_PROVIDERS,
  keyProblem,
  readOnly,
  transcriptionBody,
  transcriptionDraft,
} from "./logic";
import type { TranscriptionProvider, TranscriptionSettings, WorkspaceSettings } from "./types";
import "./services.css";

const label = (p: TranscriptionProvider) => TRANSCRIPTION_PROVIDERS[p]?.label ?? p;

export function TranscriptionPage() {
  const ws = useWorkspace();
  const owner = useIsOwner();
  const cloud = (ws.capabilities.transcription ?? "off") !== "off";
  const settings = useWorkspaceSettings(owner);
  const t = settings.value?.transcription ?? null;

  return (
    <div className="ws-svc">
      <SectionHead
        title="Transcription"
        badge={cloud ? "On" : "On device"}
        sub="Voice and video messages get a transcript, so everyone and every agent can read them."
      />
      <FlowFigure
        title="How a clip becomes text"
        state="on"
        caption={
          t
            ? `Computers transcribe first; ${label(t.provider)} ${t.mode === "always" ? "transcribes every clip" : "covers the ones that can't"}.`
            : "Each computer transcribes its own clips. Nothing leaves it."
        }
        nodes={[
          { icon: "mic", label: "A voice or video clip" },
          { icon: "laptop", label: "The sender's computer", detail: "Whisper or Apple speech" },
          ...(t
            ? [
                {
                  icon: "server" as const,
                  label: label(t.provider),
                  detail: t.mode === "always" ? "Every clip" : "When a computer can't",
                },
              ]
            : []),
          { icon: "captions", label: "A transcript", detail: "For people and agents" },
        ]}
      />
      <SettingsGroup title="On each computer">
        <Details
          rows={[
            [
              "Whisper or Apple speech",
              "Every computer transcribes its own clips first, and nothing leaves it. Each person picks the engine in Settings › Account.",
            ],
          ]}
        />
      </SettingsGroup>
      {owner ? (
        settings.value ? (
          <OwnerPart
            settings={settings.value}
            filesOn={ws.capabilities.files === true}
            onSaved={settings.set}
          />
        ) : (
          <LoadState error={settings.error} />
        )
      ) : (
        <>
          <ProviderDetails t={null} unknown={cloud} />
          <OwnersLine />
        </>
      )}
    </div>
  );
}

function ProviderDetails({ t, unknown }: { t: TranscriptionSettings | null; unknown?: boolean }) {
  return (
    <SettingsGroup title="Cloud speech-to-text">
      {t ? (
        <Details
          rows={[
            ["Provider", label(t.provider)],
            ["Model", t.model || TRANSCRIPTION_PROVIDERS[t.provider]?.model || "automatic"],
            ["Language", t.language || "Detected for each clip"],
            ["Used", t.mode === "always" ? "For every clip" : "Only when a computer can't"],
            ...(t.baseUrl ? [["Address", t.baseUrl] as [string, string]] : []),
          ]}
        />
      ) : unknown ? (
        <p className="ws-svc__muted">A cloud provider transcribes clips.</p>
      ) : (
        <Details
          rows={[
            [
              "No provider",
              "Optional, for computers that can't transcribe, or for every clip. The Pellmora server sends a clip to an AI service only when an owner adds one here: its audio goes to the provider you choose, under its terms, with your key.",
            ],
          ]}
        />
      )}
    </SettingsGroup>
  );
}

interface OwnerPartProps {
  settings: WorkspaceSettings;
  filesOn: boolean;
  onSaved(settings: WorkspaceSettings): void;
}

function OwnerPart({ settings, filesOn, onSaved }: OwnerPartProps) {
  const { api } = useWorkspace();
  const client = useMemo(() => transcriptionClient(api), [api]);
  const t = settings.transcription;
  const [editing, setEditing] = useState(false);
  const store = useStore(onSaved);
  const { busy, remove } = useRemove();
  const check = useRun();
  const locked = readOnly(settings.canStoreSecrets);

  return (
    <>
      {!settings.canStoreSecrets && <SecretKeyWarning />}
      {!filesOn && (
        <p className="ws-svc__warning" role="note">
          Clips need file storage, so turn that on first.
        </p>
      )}
      {!editing && <ProviderDetails t={t} />}
      {!editing && (
        <>
          <FormError error={check.error} />
          <FormActions>
            {t && (
              <Button
                variant="secondary"
                size="sm"
                disabled={check.busy !== null}
                onClick={() =>
                  void check.run("check", client.test, `${label(t.provider)} accepted the key.`)
                }
              >
                {check.busy ? "Checking the key…" : "Check the key"}
              </Button>
            )}
            <Button
              variant="secondary"
              size="sm"
              disabled={locked}
              onClick={() => setEditing(true)}
            >
              {t ? "Edit" : "Add a provider"}
            </Button>
            {t && (
              <RemoveButton
                label="Remove"
                confirm="Remove the provider and its key"
                disabled={busy}
                onConfirm={() =>
                  void remove(
                    client.remove,
                    "The speech-to-text provider is removed. Computers still transcribe their own clips.",
                  ).then(store)
                }
              />
            )}
          </FormActions>
        </>
      )}
      {editing && (
        <TranscriptionForm
          stored={t}
          locked={locked}
          onCancel={() => setEditing(false)}
          send={client.save}
          onSaved={async (answer) => {
            if (await store(answer)) setEditing(false);
          }}
        />
      )}
    </>
  );
}

interface TranscriptionFormProps extends FormPartProps<TranscriptionSettings> {
  send(body: object): Promise<WorkspaceSettings>;
}

function TranscriptionForm({ stored, locked, onCancel, send, onSaved }: TranscriptionFormProps) {
  const [draft, set] = useDraft(() => transcriptionDraft(stored));
  const { busy, error, tried, save } = useSave(onSaved, () => set({ apiKey: "" }));
  const info = TRANSCRIPTION_PROVIDERS[draft.provider];
  const keyError = keyProblem(draft.apiKey, stored, draft.provider);
  const off = locked || busy;

  return (
    <ServiceForm
      title="Cloud speech-to-text"
      label="Transcription"
      onSubmit={() =>
        void save(
          keyError !== null,
          () => send(transcriptionBody(draft)),
          `${info.label} accepted the key. Clips can be transcribed with it.`,
        )
      }
      error={error}
      submit={busy ? "Checking the key…" : "Save"}
      submitDisabled={off}
      busy={busy}
      onCancel={onCancel}
    >
      <Field label="Provider" hint={info.note}>
        <Select
          aria-label="Provider"
          value={draft.provider}
          disabled={off}
          options={(Object.keys(TRANSCRIPTION_PROVIDERS) as TranscriptionProvider[]).map((p) => ({
            value: p,
            label: label(p),
          }))}
          onChange={(e) => set({ provider: e.target.value as TranscriptionProvider })}
        />
      </Field>
      <SecretField
        label="API key"
        value={draft.apiKey}
        stored={stored?.keySet === true && stored.provider === draft.provider}
        disabled={off}
        onChange={(apiKey) => set({ apiKey })}
        error={tried ? keyError : undefined}
      />
      <TextField
        label="Model"
        mono
        hint={info.model ? `Empty: ${info.model}` : "Empty: the provider's choice"}
        placeholder={info.model || "automatic"}
        value={draft.model}
        disabled={off}
        onChange={(model) => set({ model })}
      />
      <TextField
        label="Language"
        hint="Empty: detected for each clip. Or a code like en, fr, pt-br."
        placeholder="detect"
        value={draft.language}
        disabled={off}
        onChange={(language) => set({ language })}
      />
      <Choices
        legend="Use it"
        value={draft.mode}
        onChange={(mode) => set({ mode: mode as "fallback" | "always" })}
        options={[
          {
            id: "fallback",
            label: "Only when a computer can't",
            detail:
              "Clips are transcribed on the sender's computer. The provider gets a clip only when that didn't work.",
            disabled: off,
          },
          {
            id: "always",
            label: "For every clip",
            detail:
              "Every clip goes to the provider, unless someone chose their own engine on their computer.",
            warning: "Every voice and video message is sent to this provider.",
            disabled: off,
          },
        ]}
      />
      <TextField
        label="API address"
        mono
        hint={`Optional. Empty: ${info.label}'s own. For OpenAI, any OpenAI-compatible server (http only on localhost).`}
        value={draft.baseUrl}
        disabled={off}
        onChange={(baseUrl) => set({ baseUrl })}
      />
    </ServiceForm>
  );
}
