// Settings › Workspace › Voice calls: the realtime voice provider, its limits and its key.
import { useCallback, useMemo, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { createVoiceApi, useVoiceCalls } from "../../agents/voice";
import { VOICE_NAMES } from "../../agents/voice/types";
import type { SelectOptionInput } from "../../ui";
import { Choices, Field, Select, TextInput, Toggle } from "../../ui";
import { FlowFigure, SectionHead, SettingsGroup } from "../../settings";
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
  useLoaded,
  useRemove,
  useRun,
  useSave,
  type FormPartProps,
} from "./common";
import {
  CALL_MINUTES,
  DAILY_MINUTES,
  DEFAULT_CALL,
  DEFAULT_DAILY,
  DEFAULT_VOICE,
  NOTES_LANGUAGES,
  VOICE_MODEL,
  keyProblem,
  minutesBar,
  minutesLabel,
  readOnly,
  voiceBody,
  voiceDraft,
  voiceSummary,
} from "./logic";
import type { VoiceSettings, VoiceSettingsReply } from "./types";
import "./services.css";

const NO_KEY_WARNING =
  "Set PELLMORA_SECRET_KEY on the server first: the provider's key is stored encrypted with it.";
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);
const num = (v: unknown): number | null => (typeof v === "number" && v >= 0 ? v : null);

export function VoicePage() {
  const ws = useWorkspace();
  const owner = useIsOwner();
  const on = ws.capabilities.voice === true;
  const calls = useVoiceCalls();
  const api = useMemo(() => createVoiceApi(ws.api), [ws.api]);
  const load = useCallback(() => api.settings<VoiceSettingsReply>(), [api]);
  const settings = useLoaded(load, owner);
  const voice = settings.value?.voice ?? null;
  const status = calls?.status;
  const perCall = voice?.maxCallMinutes ?? num(status?.maxCallMinutes) ?? DEFAULT_CALL;
  const perDay = voice?.maxDailyMinutes ?? num(status?.maxDailyMinutes) ?? DEFAULT_DAILY;
  const used = num(status?.usedMinutes);

  return (
    <div className="ws-svc">
      <SectionHead
        title="Voice calls"
        badge={on ? "On" : "Off"}
        sub="Talk to an agent: its voice answers, and hands anything that needs real work to the agent on its computer."
      />
      <FlowFigure
        title="How a voice call works"
        state={on ? "on" : "off"}
        caption={
          on
            ? "Calls are on. Start one from an agent's direct message."
            : "Calls are off until an owner adds a realtime voice provider."
        }
        nodes={[
          { icon: "mic", label: "You talk", detail: "From the app" },
          { icon: "audio-lines", label: "OpenAI Realtime", detail: "Hears you and answers aloud" },
          { icon: "bot", label: "The agent", detail: "Does the real work on its computer" },
        ]}
      />
      <div className="ws-svc__privacy">
        <p>
          Call audio goes to OpenAI. The caller's computer sends their voice straight to OpenAI and
          plays the agent's voice back. Pellmora's server never carries the audio: it uses the key
          only to start each call and to hang up calls that run out of minutes.
        </p>
        <p>
          OpenAI also gets the agent's name, purpose, instructions and recent memories, and the
          answers it reads out, under its own terms. Each call's transcript is kept in the caller's
          private chat with the agent.
        </p>
      </div>
      {owner && !settings.value ? (
        <LoadState error={settings.error} />
      ) : (
        <ProviderPart
          owner={owner}
          on={on}
          reply={settings.value}
          onSaved={(voice) =>
            settings.set({ voice, canStoreSecrets: settings.value?.canStoreSecrets ?? false })
          }
          onChanged={() => calls?.refreshStatus()}
        />
      )}
      <SettingsGroup title="Limits">
        <Details
          rows={[
            ["Longest call", minutesLabel(perCall)],
            ["Each person, per day", `${minutesLabel(perDay)} in any 24 hours`],
          ]}
        />
        {on && used !== null && <MinutesBar used={used} limit={perDay} />}
      </SettingsGroup>
      {!owner && <OwnersLine />}
    </div>
  );
}

function MinutesBar({ used, limit }: { used: number; limit: number }) {
  const { fraction, high } = minutesBar(used, limit);
  return (
    <div className="ws-svc__usage" data-high={high || undefined}>
      <span className="ws-svc__muted">Your calls</span>
      <div
        className="ws-svc__bar"
        role="meter"
        aria-valuemin={0}
        aria-valuemax={limit}
        aria-valuenow={used}
        aria-label="Your calls"
      >
        <span style={{ width: `${Math.round(fraction * 100)}%` }} />
      </div>
      <span>{`${used} of ${limit} minutes used in the last 24 hours`}</span>
    </div>
  );
}

interface ProviderPartProps {
  owner: boolean;
  on: boolean;
  reply: VoiceSettingsReply | null;
  onSaved(voice: VoiceSettings | null): void;
  onChanged(): void;
}

function ProviderPart({ owner, on, reply, onSaved, onChanged }: ProviderPartProps) {
  const ws = useWorkspace();
  const api = useMemo(() => createVoiceApi(ws.api), [ws.api]);
  const notes = hasFeature(ws.state.workspace, "notes-language");
  const voice = reply?.voice ?? null;
  const canStore = reply?.canStoreSecrets ?? false;
  const [editing, setEditing] = useState(false);
  const { busy, remove } = useRemove();
  const action = useRun();

  const stored = async (answer: { voice: VoiceSettings | null } | undefined) => {
    if (!answer) return false;
    onSaved(answer.voice);
    await ws.reload().catch(() => undefined);
    onChanged();
    return true;
  };

  if (!owner) {
    return (
      <SettingsGroup title="Provider">
        <Details
          rows={[
            [
              on ? "A provider is set up" : "No provider",
              on ? "People can call their agents." : "Off. An owner can turn calls on.",
            ],
          ]}
        />
      </SettingsGroup>
    );
  }

  const toggle = async () => {
    if (!voice) return;
    // No key typed, so the stored one stays.
    const body = voiceBody({ ...voiceDraft(voice), enabled: !voice.enabled }, notes);
    await stored(
      await action.run(
        "toggle",
        () => api.saveSettings<{ voice: VoiceSettings | null }>(body),
        voice.enabled ? "Calls are off. Calls under way have ended." : "Calls are on.",
      ),
    );
  };

  return (
    <>
      {!canStore && <SecretKeyWarning>{NO_KEY_WARNING}</SecretKeyWarning>}
      {!editing && (
        <SettingsGroup title="Provider">
          {voice ? (
            <Details
              rows={[
                ["Provider", "OpenAI Realtime"],
                ["Model", voice.model || VOICE_MODEL],
                ["Voice", voice.voice ? capital(voice.voice) : `${DEFAULT_VOICE} (default)`],
                ["Setup calls", voice.setupCalls ? "On" : "Off"],
                ...(notes
                  ? [
                      [
                        "Huddle notes",
                        NOTES_LANGUAGES.find((l) => l.id === voice.notesLanguage)?.label ??
                          "English",
                      ] as [string, string],
                    ]
                  : []),
                ...(voice.baseUrl ? [["Address", voice.baseUrl] as [string, string]] : []),
              ]}
            />
          ) : (
            <Details
              rows={[
                [
                  "No provider",
                  "Optional. Calls need a realtime voice provider and its key. Nothing is sent anywhere until you add one and switch calls on.",
                ],
              ]}
            />
          )}
          {voice && <p className="ws-svc__muted">{voiceSummary(on, true)}</p>}
          <FormError error={action.error} />
          <FormActions>
            {voice && (
              <Button
                variant={voice.enabled ? "secondary" : "primary"}
                size="sm"
                disabled={!canStore || action.busy !== null}
                onClick={() => void toggle()}
              >
                {voice.enabled ? "Turn calls off" : "Turn calls on"}
              </Button>
            )}
            {voice && (
              <Button
                variant="secondary"
                size="sm"
                disabled={action.busy !== null}
                onClick={() =>
                  void action.run("check", api.testSettings, "OpenAI accepted the key.")
                }
              >
                {action.busy === "check" ? "Checking the key…" : "Check the key"}
              </Button>
            )}
            <Button
              variant="secondary"
              size="sm"
              disabled={!canStore}
              onClick={() => setEditing(true)}
            >
              {voice ? "Edit" : "Add a provider"}
            </Button>
            {voice && (
              <RemoveButton
                label="Remove"
                confirm="Remove the provider and its key"
                disabled={busy}
                onConfirm={() =>
                  void remove(
                    () => api.removeSettings<{ voice: VoiceSettings | null }>(),
                    "The voice provider and its key are removed. Calls are off.",
                  ).then(stored)
                }
              />
            )}
          </FormActions>
        </SettingsGroup>
      )}
      {editing && (
        <VoiceForm
          stored={voice}
          locked={readOnly(canStore)}
          notes={notes}
          send={(body) => api.saveSettings<VoiceAnswer>(body)}
          onCancel={() => setEditing(false)}
          onSaved={async (answer) => {
            if (await stored(answer)) setEditing(false);
          }}
        />
      )}
    </>
  );
}

type VoiceAnswer = { voice: VoiceSettings | null };

interface VoiceFormProps extends FormPartProps<VoiceSettings, VoiceAnswer> {
  notes: boolean;
  send(body: object): Promise<VoiceAnswer>;
}

function VoiceForm({ stored, locked, notes, send, onCancel, onSaved }: VoiceFormProps) {
  const [draft, set] = useDraft(() => voiceDraft(stored));
  const { busy, error, tried, save } = useSave(onSaved, () => set({ apiKey: "" }));
  const keyError = keyProblem(
    draft.apiKey,
    stored ? { provider: "openai", keySet: stored.keySet } : null,
    "openai",
  );
  const off = locked || busy;
  const pickOne = (
    label: string,
    hint: string,
    value: string,
    options: readonly SelectOptionInput[],
    pick: (value: string) => void,
  ) => (
    <Field label={label} hint={hint}>
      <Select
        aria-label={label}
        value={value}
        disabled={off}
        options={options}
        onChange={(e) => pick(e.target.value)}
      />
    </Field>
  );
  const minutes = (list: readonly number[]) =>
    list.map((n) => ({ value: String(n), label: minutesLabel(n) }));

  return (
    <ServiceForm
      title="Provider"
      label="Voice calls"
      onSubmit={() =>
        void save(
          keyError !== null,
          () => send(voiceBody(draft, notes)),
          draft.enabled
            ? "OpenAI accepted the key. Calls are on."
            : "OpenAI accepted the key. Calls stay off for now.",
        )
      }
      error={error}
      submit={busy ? "Checking the key…" : "Save"}
      submitDisabled={off}
      busy={busy}
      onCancel={onCancel}
    >
      <Toggle
        label="Calls are on"
        detail="A Call button shows in everyone's private chats with agents shared with them."
        checked={draft.enabled}
        disabled={off}
        onChange={(enabled) => set({ enabled })}
      />
      <Field
        label="Provider"
        hint="Realtime speech, with tools the voice uses to hand work to the agent."
      >
        <TextInput value="OpenAI Realtime" readOnly disabled />
      </Field>
      <SecretField
        label="API key"
        value={draft.apiKey}
        stored={stored?.keySet === true}
        disabled={off}
        onChange={(apiKey) => set({ apiKey })}
        error={tried ? keyError : undefined}
      />
      <TextField
        label="Model"
        mono
        hint={`Empty: ${VOICE_MODEL}`}
        placeholder={VOICE_MODEL}
        value={draft.model}
        disabled={off}
        onChange={(model) => set({ model })}
      />
      <Choices
        legend="Voice"
        className="ws-svc__voices"
        value={draft.voice}
        onChange={(voice) => set({ voice })}
        options={[
          { id: "", label: `Default (${DEFAULT_VOICE})`, disabled: off },
          ...VOICE_NAMES.map((v) => ({ id: v, label: capital(v), disabled: off })),
        ]}
      />
      <p className="ws-svc__hint">
        Agents speak with this one unless their own settings pick another.
      </p>
      {notes &&
        pickOne(
          "Huddle notes language",
          "What people speak in huddles. The notetaker transcribes in it, so a short phrase isn't taken for another language. Detecting it for each phrase suits huddles that switch languages, and gets more wrong.",
          draft.notesLanguage,
          NOTES_LANGUAGES.map((l) => ({ value: l.id, label: l.label })),
          (notesLanguage) => set({ notesLanguage }),
        )}
      {pickOne(
        "Longest call",
        "A call ends by itself after this long.",
        String(draft.maxCallMinutes),
        minutes(CALL_MINUTES),
        (n) => set({ maxCallMinutes: Number(n) }),
      )}
      {pickOne(
        "Each person, per day",
        "Minutes of calls in any 24 hours.",
        String(draft.maxDailyMinutes),
        minutes(DAILY_MINUTES),
        (n) => set({ maxDailyMinutes: Number(n) }),
      )}
      <Toggle
        label="Setup calls"
        detail="Setting up a new agent can be done by talking it through: the voice fills in the form, and you create the agent yourself."
        checked={draft.setupCalls}
        disabled={off}
        onChange={(setupCalls) => set({ setupCalls })}
      />
      <TextField
        label="API address"
        mono
        hint="Optional. Empty: OpenAI's own. Another address for the same API (http only on localhost)."
        value={draft.baseUrl}
        disabled={off}
        onChange={(baseUrl) => set({ baseUrl })}
      />
    </ServiceForm>
  );
}
