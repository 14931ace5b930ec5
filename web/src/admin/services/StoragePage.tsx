// Settings › Workspace › File storage: where files go, the bucket and what's stored.
import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { formatSize } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { filesClient, type StorageUsage } from "../../files/client";
import { Toggle } from "../../ui";
import { FlowFigure, SectionHead, SettingsGroup, SettingsRow } from "../../settings";
import {
  Button,
  Details,
  FormActions,
  OwnerGate,
  PresetRow,
  RemoveButton,
  SecretField,
  SecretKeyWarning,
  ServiceForm,
  TextField,
  type TextFieldProps,
  useDraft,
  useIsOwner,
  useRemove,
  useStore,
  useWorkspaceSettings,
  useSave,
  type FormPartProps,
} from "./common";
import {
  STORAGE_PRESETS,
  cleanError,
  providerOf,
  readOnly,
  storageBody,
  storageDraft,
  storageReady,
  type StoragePreset,
} from "./logic";
import type { StorageSettings, WorkspaceSettings } from "./types";
import "./services.css";

const KINDS: [string, string][] = [
  ["image", "Images"],
  ["video", "Videos"],
  ["audio", "Audio and voice"],
  ["document", "PDFs and documents"],
  ["code", "Code and text"],
  ["other", "Other"],
];

const files = (n: number) => `${n} ${n === 1 ? "file" : "files"}`;

export function StoragePage() {
  const ws = useWorkspace();
  const owner = useIsOwner();
  const on = ws.capabilities.files === true;
  const max = ws.capabilities.maxUploadBytes ?? 0;
  const upTo = max > 0 ? ` up to ${formatSize(max)} each` : "";
  const settings = useWorkspaceSettings(owner);
  const storage = settings.value?.storage ?? null;
  const own = storage !== null;
  const bucketLabel = own ? providerOf(storage.endpoint) : on ? "The server's bucket" : "A bucket";
  const folder = storage?.prefix ? `/${storage.prefix.replace(/^\/+|\/+$/g, "")}` : "";

  return (
    <div className="ws-svc">
      <SectionHead
        title="File storage"
        badge={on ? "On" : "Off"}
        sub={
          on
            ? `People and agents attach files${upTo}. Photos, the logo and custom emoji live there too, in ${own ? "your own bucket" : "the server's bucket"}.`
            : "An S3-compatible bucket for attachments, photos, the logo and custom emoji. Until there is one, they're off."
        }
      />
      <FlowFigure
        title="Where files go"
        state={on ? "on" : "off"}
        caption={
          on
            ? `Files are on${upTo}. Each is stored once and opened through Pellmora, never a public link.`
            : "No bucket yet, so attachments, photos and custom emoji are off."
        }
        nodes={[
          { icon: "paperclip", label: "Attachments", detail: "Files, photos, the logo, emoji" },
          { icon: "server", label: "Pellmora server", detail: "Checks who can see each one" },
          {
            icon: "hard-drive",
            label: bucketLabel,
            detail: own
              ? `${storage.bucket}${folder}`
              : on
                ? "Set up by its operator"
                : "S3, R2, MinIO…",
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
  const { api } = useWorkspace();
  const storage = settings.storage;
  const [editing, setEditing] = useState(false);
  const store = useStore(onSaved);
  const { busy, remove } = useRemove();
  const formOpen = editing || (!storage && !on);

  const turnOff = async () => {
    await store(await remove(() => api.removeStorage<WorkspaceSettings>(), "File storage is off"));
  };

  return (
    <>
      {!settings.canStoreSecrets && <SecretKeyWarning />}
      {storage && !editing && (
        <SettingsGroup title="Bucket">
          <Details
            rows={[
              ["Provider", providerOf(storage.endpoint)],
              ["Bucket", storage.bucket],
              ...(storage.prefix ? [["Folder", storage.prefix] as [string, string]] : []),
              ["Region", storage.region || "us-east-1"],
              ["Endpoint", storage.endpoint || "AWS default"],
            ]}
          />
          <FormActions>
            <Button variant="secondary" size="sm" onClick={() => setEditing(true)}>
              Edit
            </Button>
            <RemoveButton
              label="Turn off"
              confirm="Turn off; files already sent stop opening"
              disabled={busy}
              onConfirm={() => void turnOff()}
            />
          </FormActions>
        </SettingsGroup>
      )}
      {!storage && on && !editing && (
        <SettingsGroup title="Bucket">
          <p className="ws-svc__muted">
            Files, photos and custom emoji are kept in the server's bucket.
          </p>
          <FormActions>
            <Button variant="secondary" size="sm" onClick={() => setEditing(true)}>
              Use your own bucket
            </Button>
          </FormActions>
        </SettingsGroup>
      )}
      {formOpen && (
        <StorageForm
          stored={storage}
          locked={readOnly(settings.canStoreSecrets)}
          onCancel={storage || on ? () => setEditing(false) : undefined}
          onSaved={async (answer) => {
            if (await store(answer)) setEditing(false);
          }}
        />
      )}
      {on && <Usage />}
    </>
  );
}

function StorageForm({ stored, locked, onCancel, onSaved }: FormPartProps<StorageSettings>) {
  const { api } = useWorkspace();
  const [draft, set] = useDraft(() => storageDraft(stored));
  const [preset, setPreset] = useState<StoragePreset | null>(null);
  // The secret is never kept once sent.
  const { busy, error, save } = useSave(onSaved, () => set({ secret: "" }));
  const pick = (p: StoragePreset) => {
    setPreset(p);
    set({ endpoint: p.endpoint, region: p.region, forcePathStyle: p.forcePathStyle });
  };
  const off = locked || busy;
  const text = (label: string, key: keyof typeof draft, more: Partial<TextFieldProps> = {}) => (
    <TextField
      label={label}
      value={draft[key] as string}
      disabled={off}
      onChange={(value) => set({ [key]: value })}
      {...more}
    />
  );

  return (
    <ServiceForm
      title="Your own bucket"
      label="File storage"
      onSubmit={() =>
        void save(
          false,
          () => api.saveStorage<WorkspaceSettings>(storageBody(draft)),
          "File storage is on. Everyone can attach files now.",
        )
      }
      error={error}
      submit={busy ? "Checking the bucket…" : stored ? "Save changes" : "Turn on file storage"}
      submitDisabled={off || !storageReady(draft, stored)}
      busy={busy}
      onCancel={onCancel}
    >
      <PresetRow presets={STORAGE_PRESETS} picked={preset} onPick={pick} disabled={off} />
      {text("Endpoint", "endpoint", {
        mono: true,
        placeholder: "https://s3.us-east-1.amazonaws.com",
      })}
      {text("Bucket", "bucket", { placeholder: "team-files" })}
      {text("Region", "region", { placeholder: "us-east-1" })}
      {text("Access key ID", "accessKeyId", { mono: true })}
      <SecretField
        label="Secret access key"
        value={draft.secret}
        stored={stored?.secretSet === true}
        disabled={off}
        onChange={(secret) => set({ secret })}
      />
      {text("Folder in the bucket", "prefix", {
        mono: true,
        hint: "Optional. Every file goes under this prefix, e.g. pellmora/.",
      })}
      <Toggle
        label="Path-style URLs"
        detail="MinIO and most self-hosted stores need this. AWS S3 doesn't."
        checked={draft.forcePathStyle}
        disabled={off}
        onChange={(forcePathStyle) => set({ forcePathStyle })}
      />
    </ServiceForm>
  );
}

function Usage() {
  const { api } = useWorkspace();
  const client = useMemo(() => filesClient(api), [api]);
  const [usage, setUsage] = useState<StorageUsage | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    client.usage().then(
      (u) => live && setUsage(u),
      (e: unknown) => live && setError(cleanError(errorText(e))),
    );
    return () => {
      live = false;
    };
  }, [client]);

  if (error) {
    return (
      <SettingsGroup title="What's stored">
        <SettingsRow icon="triangle-alert" title="Couldn't load what's stored" detail={error} />
      </SettingsGroup>
    );
  }
  if (!usage) return null;
  const kinds = KINDS.map(([kind, label]) => ({
    label,
    entry: usage.byKind.find((k) => k.kind === kind),
  })).filter((k) => k.entry && k.entry.count > 0);
  return (
    <SettingsGroup title={`What's stored · ${formatSize(usage.bytes)}`}>
      {kinds.length === 0 ? (
        <SettingsRow
          icon="folder"
          title="No files yet"
          detail="Files people share in conversations are kept here."
        />
      ) : (
        kinds.map(({ label, entry }) => (
          <SettingsRow
            key={label}
            title={label}
            detail={files(entry!.count)}
            trailing={formatSize(entry!.bytes)}
          />
        ))
      )}
    </SettingsGroup>
  );
}
