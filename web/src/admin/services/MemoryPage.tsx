// Settings › Workspace › Memory: what agents always remember, and who writes the summaries.
import { useCallback, useMemo, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Choices, Field, Select } from "../../ui";
import { SectionHead, SettingsGroup } from "../../settings";
import { memoryClient } from "./client";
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
  useStore,
  useWorkspaceSettings,
  useSave,
  type FormPartProps,
} from "./common";
import {
  MEMORY_PROVIDERS,
  NO_MEMORY,
  keyProblem,
  memoryBody,
  memoryDraft,
  readOnly,
} from "./logic";
import type { MemoryProvider, MemorySettings, Summaries, WorkspaceSettings } from "./types";
import "./services.css";

const QUIET =
  "Threads and chats an agent took part in, with four messages or more, once they've been quiet for half an hour";

export function MemoryPage() {
  const owner = useIsOwner();
  const settings = useWorkspaceSettings(owner);
  return (
    <div className="ws-svc">
      <SectionHead
        title="Memory"
        sub="Agents remember the threads, chats and huddles they were in, and can answer about them later wherever the person asking could read them."
      />
      <SettingsGroup title="Always on">
        <Details
          rows={[
            [
              "Where they've been",
              "Every run is told the huddles, threads and chats its agent was in over the last 30 days, limited to what the person asking can read.",
            ],
            [
              "Huddle minutes",
              "An agent taken out of a huddle writes its minutes in the huddle's thread, on its owner's computer.",
            ],
          ]}
        />
      </SettingsGroup>
      {settings.value ? (
        <OwnerPart settings={settings.value} onSaved={settings.set} />
      ) : (
        <>
          <SettingsGroup title="Summaries">
            <Details
              rows={[
                [
                  "Summaries of threads and chats",
                  "Owners choose who writes them: an agent that was in it, the workspace's model, or nobody.",
                ],
              ]}
            />
          </SettingsGroup>
          {owner ? <LoadState error={settings.error} /> : <OwnersLine />}
        </>
      )}
    </div>
  );
}

function writtenBy(m: MemorySettings): string {
  if (m.summaries === "model" && m.provider) {
    return `The workspace's model: ${MEMORY_PROVIDERS[m.provider].label}`;
  }
  return m.summaries === "off" ? "Nobody" : "An agent that was in it, on its owner's computer";
}

function statusLine(s: { summarised: number; waiting: number; failed: number }): string {
  return (
    `${s.summarised} summarised` +
    (s.waiting ? `, ${s.waiting} being written` : "") +
    (s.failed ? `, ${s.failed} failed` : "")
  );
}

interface OwnerPartProps {
  settings: WorkspaceSettings;
  onSaved(settings: WorkspaceSettings): void;
}

function OwnerPart({ settings, onSaved }: OwnerPartProps) {
  const { api } = useWorkspace();
  const client = useMemo(() => memoryClient(api), [api]);
  const m = settings.memory ?? NO_MEMORY;
  const [editing, setEditing] = useState(false);
  const store = useStore(onSaved);
  const { busy, remove } = useRemove();
  const check = useRun();
  const loadStatus = useCallback(() => client.status(), [client]);
  const status = useLoaded(loadStatus, true);
  const model = m.summaries === "model" && m.provider ? MEMORY_PROVIDERS[m.provider] : null;

  return (
    <>
      {!settings.canStoreSecrets && <SecretKeyWarning />}
      {!editing && (
        <SettingsGroup title="Summaries">
          <Details
            rows={[
              ["Written by", writtenBy(m)],
              ...(model
                ? ([
                    ["Model", m.model || model.model],
                    ...(m.baseUrl ? [["Address", m.baseUrl]] : []),
                  ] as [string, string][])
                : []),
              ["Of", QUIET],
              ...(status.value ? [["So far", statusLine(status.value)] as [string, string]] : []),
              ...(status.value?.error
                ? [["Last problem", status.value.error] as [string, string]]
                : []),
            ]}
          />
          <FormError error={check.error} />
          <FormActions>
            {model && m.keySet && (
              <Button
                variant="secondary"
                size="sm"
                disabled={check.busy !== null}
                onClick={() =>
                  void check.run("check", client.test, `${model.label} accepted the key.`)
                }
              >
                {check.busy ? "Checking the key…" : "Check the key"}
              </Button>
            )}
            <Button variant="secondary" size="sm" onClick={() => setEditing(true)}>
              Change
            </Button>
            {m.keySet && (
              <RemoveButton
                label="Remove the key"
                confirm="Forget the key and go back to agents' computers"
                disabled={busy}
                onConfirm={() =>
                  void remove(
                    client.remove,
                    "The key is removed. Agents write summaries on their computers again.",
                  ).then(store)
                }
              />
            )}
          </FormActions>
        </SettingsGroup>
      )}
      {editing && (
        <MemoryForm
          stored={m}
          locked={!settings.canStoreSecrets}
          send={client.save}
          onCancel={() => setEditing(false)}
          onSaved={async (answer) => {
            if (await store(answer)) setEditing(false);
          }}
        />
      )}
    </>
  );
}

interface MemoryFormProps extends FormPartProps<MemorySettings> {
  stored: MemorySettings;
  send(body: object): Promise<WorkspaceSettings>;
}

/** `locked` means the server can't store secrets: then only the model is off. */
function MemoryForm({ stored, locked, send, onCancel, onSaved }: MemoryFormProps) {
  const [draft, set] = useDraft(() => memoryDraft(stored));
  const { busy, error, tried, save } = useSave(onSaved, () => set({ apiKey: "" }));
  const info = MEMORY_PROVIDERS[draft.provider];
  const isModel = draft.summaries === "model";
  const keyError = isModel ? keyProblem(draft.apiKey, stored, draft.provider) : null;
  const off = readOnly(!locked, draft.summaries) || busy;

  return (
    <ServiceForm
      title="Who writes the summaries"
      label="Memory"
      onSubmit={() =>
        void save(
          keyError !== null,
          () => send(memoryBody(draft)),
          isModel
            ? `${info.label} accepted the key. Summaries are written with it from now on.`
            : "Saved.",
        )
      }
      error={error}
      submit={busy ? (isModel ? "Checking the key…" : "Saving…") : "Save"}
      submitDisabled={off}
      busy={busy}
      onCancel={onCancel}
    >
      <Choices
        value={draft.summaries}
        onChange={(summaries) => set({ summaries: summaries as Summaries })}
        options={[
          {
            id: "agents",
            label: "An agent that was in it",
            detail:
              "On its owner's computer, as a background run nobody sees. It uses that owner's plan, and waits for their computer to be on.",
            disabled: busy,
          },
          {
            id: "model",
            label: "The workspace's model",
            detail:
              "This server summarises with a key you add, whether anyone's computer is on or not.",
            warning: "The threads and chats agents were in are sent to this provider.",
            disabled: busy || locked,
          },
          {
            id: "off",
            label: "Nobody",
            detail:
              "Agents still remember where they've been and can read the conversations, without summaries.",
            disabled: busy,
          },
        ]}
      />
      {isModel && (
        <>
          <Field label="Provider" hint={info.note}>
            <Select
              aria-label="Provider"
              value={draft.provider}
              disabled={off}
              options={(Object.keys(MEMORY_PROVIDERS) as MemoryProvider[]).map((p) => ({
                value: p,
                label: MEMORY_PROVIDERS[p].label,
              }))}
              onChange={(e) => set({ provider: e.target.value as MemoryProvider })}
            />
          </Field>
          <SecretField
            label="API key"
            value={draft.apiKey}
            stored={stored.keySet && stored.provider === draft.provider}
            disabled={off}
            onChange={(apiKey) => set({ apiKey })}
            error={tried ? keyError : undefined}
          />
          <TextField
            label="Model"
            mono
            hint={`Empty: ${info.model}. A small, fast model is plenty.`}
            placeholder={info.model}
            value={draft.model}
            disabled={off}
            onChange={(model) => set({ model })}
          />
          <TextField
            label="API address"
            mono
            hint={`Optional. Empty: ${info.label}'s own (http only on localhost).`}
            value={draft.baseUrl}
            disabled={off}
            onChange={(baseUrl) => set({ baseUrl })}
          />
        </>
      )}
    </ServiceForm>
  );
}
