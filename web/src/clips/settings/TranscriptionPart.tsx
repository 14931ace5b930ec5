import { useEffect, useSyncExternalStore } from "react";
import { nativeHost, platformOf } from "../../desktop";
import { useLive } from "../../lib/live";
import { SettingsGroup } from "../../settings";
import { Badge, Button, Choices, ConfirmButton, useToast, type ChoiceOption } from "../../ui";
import { speechStore, useSpeechStatus, type SpeechStatus, type SpeechStore } from "../speech";
import {
  WHISPER_MODELS,
  chooseEngine,
  describeEngine,
  modelSize,
  saveEngineSetting,
  usableModel,
  useEngineSetting,
  type EngineName,
  type EngineSetting,
  type WhisperModel,
} from "../transcribe";
import { modelDownloads, type Download, type ModelDownloads, type Notify } from "./downloads";
import "./settings.css";

export interface TranscriptionPartProps {
  /** Tests hand in their own speech status and downloads. */
  speech?: SpeechStore;
  downloads?: ModelDownloads;
  userAgent?: string;
}

const NOTE = "Clips you record get a transcript right away, which you can fix before sending.";
const WHISPER_NOTE =
  " Whisper models come from Hugging Face and are checked before they're used. Agents on this computer use them too.";

/** Which stored engine can be offered; any other shows as Automatic. */
function offered(engine: EngineName, status: SpeechStatus, mode: string): boolean {
  if (engine === "apple") return status.apple;
  if (engine === "whisper") return status.whisper;
  if (engine === "cloud") return mode !== "off";
  return true;
}

export function engineOptions(
  setting: EngineSetting,
  status: SpeechStatus,
  mode: string,
  mac: boolean,
): ChoiceOption[] {
  const now = describeEngine(chooseEngine(setting, status, mode));
  const apple = mac ? "Apple speech, else " : "";
  const options: ChoiceOption[] = [
    {
      id: "auto",
      label: "Automatic",
      detail:
        "The workspace's speech-to-text when it's set for every clip, else Whisper if a model is " +
        `here, else ${apple}the workspace's speech-to-text. Now: ${now}.`,
    },
  ];
  if (status.apple) {
    options.push({
      id: "apple",
      label: "Apple speech",
      detail: "Apple's own engine, on this Mac. Nothing leaves it.",
    });
  }
  options.push({
    id: "whisper",
    label: "Whisper on this computer",
    detail: status.whisper
      ? "OpenAI's Whisper model, run here with whisper.cpp. Nothing leaves this computer."
      : "Not in this build of Pellmora.",
    disabled: !status.whisper,
  });
  if (mode !== "off") {
    options.push({
      id: "cloud",
      label: "The workspace's speech-to-text",
      detail: "The cloud provider your workspace owner added. Your clips' audio goes to it.",
    });
  }
  return options;
}

/** "Transcription" in Settings › Account; only in the desktop shell. */
export function TranscriptionPart({
  speech = speechStore,
  downloads = modelDownloads,
  userAgent = nativeHost.userAgent,
}: TranscriptionPartProps) {
  const { loaded, status } = useSpeechStatus(speech);
  const setting = useEngineSetting();
  const mode = useLive((s) => s.workspace?.capabilities?.transcription ?? "off");
  const download = useSyncExternalStore(downloads.subscribe, downloads.getSnapshot);
  const toast = useToast();
  const notify: Notify = (text, tone) => toast(text, { tone });

  // What is downloaded may have changed since the page first asked.
  useEffect(() => void speech.load(true), [speech]);

  if (!speech.bridge.inShell) return null;
  if (!loaded) {
    return (
      <SettingsGroup title="Transcription">
        <p className="pm-trans-note" role="status">
          Loading…
        </p>
      </SettingsGroup>
    );
  }
  if (!status) return null;

  const mac = platformOf(userAgent) === "macos";
  const engine = offered(setting.engine, status, mode) ? setting.engine : "auto";
  const inUse = usableModel(setting, status);
  const busy = download !== null || status.downloading;

  return (
    <SettingsGroup title="Transcription">
      <div className="pm-trans-engine">
        <Choices
          legend="Engine"
          options={engineOptions(setting, status, mode, mac)}
          value={engine}
          onChange={(id) => saveEngineSetting({ ...setting, engine: id as EngineName })}
        />
      </div>
      {status.whisper &&
        WHISPER_MODELS.map((model) => (
          <ModelRow
            key={model.id}
            model={model}
            downloaded={status.models.some((m) => m.id === model.id && m.downloaded)}
            inUse={inUse === model.id}
            download={download?.model === model.id ? download : null}
            busy={busy}
            onDownload={() => void downloads.download(model.id, notify)}
            onCancel={() => downloads.cancel(notify)}
            onUse={() => saveEngineSetting({ ...setting, model: model.id })}
            onRemove={() => void downloads.remove(model.id, notify)}
          />
        ))}
      <p className="pm-trans-note">
        {NOTE}
        {status.whisper && WHISPER_NOTE}
      </p>
    </SettingsGroup>
  );
}

interface ModelRowProps {
  model: WhisperModel;
  downloaded: boolean;
  inUse: boolean;
  download: Download | null;
  /** A download runs: no other starts. */
  busy: boolean;
  onDownload(): void;
  onCancel(): void;
  onUse(): void;
  onRemove(): void;
}

function ModelRow({
  model,
  downloaded,
  inUse,
  download,
  busy,
  onDownload,
  onCancel,
  onUse,
  onRemove,
}: ModelRowProps) {
  const title = `Whisper ${model.label.toLowerCase()} · ${modelSize(model.bytes)}`;
  const width = download?.total ? Math.min(100, (download.done / download.total) * 100) : 0;
  return (
    <div className="pm-trans-model" aria-label={title} role="group">
      <div className="pm-trans-model__text">
        <div className="pm-trans-model__title">
          {title}
          {downloaded && (
            <Badge tone={inUse ? "ok" : "neutral"}>{inUse ? "In use" : "Downloaded"}</Badge>
          )}
        </div>
        {download ? (
          <>
            <div className="pm-trans-model__detail" role="status">
              {download.phase === "checking"
                ? "Checking the download…"
                : `Downloading… ${modelSize(download.done)} of ${modelSize(download.total)}`}
            </div>
            <span
              className="pm-trans-bar"
              role="progressbar"
              aria-label={`Downloading the ${model.label.toLowerCase()} model`}
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={Math.round(width)}
            >
              <span style={{ width: `${width}%` }} />
            </span>
          </>
        ) : (
          <div className="pm-trans-model__detail">{model.note}</div>
        )}
      </div>
      <div className="pm-trans-model__actions">
        {download ? (
          <Button variant="secondary" size="sm" onClick={onCancel}>
            Cancel
          </Button>
        ) : downloaded ? (
          <>
            {!inUse && (
              <Button variant="secondary" size="sm" onClick={onUse}>
                Use
              </Button>
            )}
            <ConfirmButton confirmLabel="Remove it" variant="secondary" onConfirm={onRemove}>
              Remove
            </ConfirmButton>
          </>
        ) : (
          <Button variant="secondary" size="sm" disabled={busy} onClick={onDownload}>
            Download
          </Button>
        )}
      </div>
    </div>
  );
}
