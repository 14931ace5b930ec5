// The services' rules: presets, checks, what a save sends and the overview's summaries.
import type {
  MailSettings,
  MemoryProvider,
  MemorySettings,
  StorageSettings,
  Summaries,
  TranscriptionProvider,
  TranscriptionSettings,
  VoiceSettings,
} from "./types";
import { DEFAULT_CALL_MINUTES } from "../../agents/voice/types";

/** A server message without its "area.reason: " prefix, first letter capitalised. */
export function cleanError(message: string): string {
  const text = message.replace(/^[A-Za-z][A-Za-z.]*: /, "");
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export const MIN_KEY = 8;

/**
 * What is wrong with the key field, or null. A key stored for the same provider may be kept by
 * leaving the field empty; a typed one must be long enough.
 */
export function keyProblem(
  typed: string,
  stored: { provider: string | null; keySet: boolean } | null,
  provider: string,
): string | null {
  const key = typed.trim();
  if (key.length >= MIN_KEY) return null;
  if (key === "" && stored?.keySet && stored.provider === provider) return null;
  return `Enter the API key: at least ${MIN_KEY} characters.`;
}

export const onlyDigits = (text: string) => text.replace(/\D/g, "");

/** "1 to 65535" unless the port is in range. */
export function portProblem(port: string): string | null {
  const n = Number(port);
  return /^\d+$/.test(port) && n >= 1 && n <= 65535 ? null : "1 to 65535";
}

const BUCKET_HOSTS: [string, string][] = [
  ["amazonaws.com", "AWS S3"],
  ["r2.cloudflarestorage.com", "Cloudflare R2"],
  ["backblazeb2.com", "Backblaze B2"],
  ["wasabisys.com", "Wasabi"],
];

function hostOf(endpoint: string): string {
  const withScheme = /^[a-z][a-z0-9+.-]*:\/\//i.test(endpoint) ? endpoint : `https://${endpoint}`;
  try {
    return new URL(withScheme).hostname.toLowerCase();
  } catch {
    return endpoint;
  }
}

/** The bucket's provider, by the endpoint's host name (a domain or one under it). */
export function providerOf(endpoint: string): string {
  const trimmed = endpoint.trim();
  if (!trimmed) return "AWS S3";
  const host = hostOf(trimmed);
  const known = BUCKET_HOSTS.find(([domain]) => host === domain || host.endsWith(`.${domain}`));
  return known ? known[1] : host;
}

export interface StoragePreset {
  label: string;
  endpoint: string;
  region: string;
  forcePathStyle: boolean;
  note: string;
}

export const STORAGE_PRESETS: readonly StoragePreset[] = [
  {
    label: "AWS S3",
    endpoint: "https://s3.us-east-1.amazonaws.com",
    region: "us-east-1",
    forcePathStyle: false,
    note: "Use the bucket's region in both the endpoint and Region. The key needs s3:GetObject, s3:PutObject and s3:DeleteObject on the bucket.",
  },
  {
    label: "Cloudflare R2",
    endpoint: "https://<account-id>.r2.cloudflarestorage.com",
    region: "auto",
    forcePathStyle: true,
    note: "Put your account ID in the endpoint. Make an R2 API token with Object Read & Write for this bucket.",
  },
  {
    label: "Backblaze B2",
    endpoint: "https://s3.<region>.backblazeb2.com",
    region: "<region>",
    forcePathStyle: false,
    note: "The region is in the bucket's S3 endpoint, e.g. us-west-004. Use an application key's ID and key.",
  },
  {
    label: "MinIO",
    endpoint: "http://localhost:9000",
    region: "us-east-1",
    forcePathStyle: true,
    note: "Self-hosted stores usually need path-style URLs. The endpoint must be reachable from the Pellmora server and from your team's computers.",
  },
  {
    label: "Wasabi",
    endpoint: "https://s3.<region>.wasabisys.com",
    region: "<region>",
    forcePathStyle: false,
    note: "Use the bucket's region, e.g. us-east-1, in both places.",
  },
];

export interface MailPreset {
  label: string;
  host: string;
  port: number;
  secure: boolean;
  user?: string;
  note: string;
}

export const MAIL_PRESETS: readonly MailPreset[] = [
  {
    label: "Gmail",
    host: "smtp.gmail.com",
    port: 465,
    secure: true,
    note: "Use an app password, not your Google password.",
  },
  {
    label: "Resend",
    host: "smtp.resend.com",
    port: 465,
    secure: true,
    user: "resend",
    note: "The password is a Resend API key.",
  },
  {
    label: "SendGrid",
    host: "smtp.sendgrid.net",
    port: 587,
    secure: false,
    user: "apikey",
    note: "The password is a SendGrid API key.",
  },
  {
    label: "Postmark",
    host: "smtp.postmarkapp.com",
    port: 587,
    secure: false,
    note: "Username and password are both your server API token.",
  },
  {
    label: "Amazon SES",
    host: "email-smtp.us-east-1.amazonaws.com",
    port: 587,
    secure: false,
    note: "Use SMTP credentials from the SES console, in your SES region. The From address must be verified.",
  },
];

export interface ProviderInfo {
  label: string;
  /** Empty: the provider picks. */
  model: string;
  note: string;
}

export const TRANSCRIPTION_PROVIDERS: Record<TranscriptionProvider, ProviderInfo> = {
  openai: {
    label: "OpenAI",
    model: "gpt-4o-mini-transcribe",
    note: "Also gpt-4o-transcribe and whisper-1. Files up to 25 MB.",
  },
  groq: {
    label: "Groq",
    model: "whisper-large-v3-turbo",
    note: "Fast Whisper. Also whisper-large-v3. Files up to 25 MB.",
  },
  deepgram: {
    label: "Deepgram",
    model: "nova-3",
    note: "Detects the language unless you set one.",
  },
  assemblyai: {
    label: "AssemblyAI",
    model: "",
    note: "Picks its own model unless you name one, like universal.",
  },
};

export const MEMORY_PROVIDERS: Record<MemoryProvider, ProviderInfo> = {
  openai: {
    label: "OpenAI",
    model: "gpt-4o-mini",
    note: "Or any OpenAI-compatible server, with its address below.",
  },
  anthropic: {
    label: "Anthropic",
    model: "claude-haiku-5-5",
    note: "Claude, through the Anthropic API.",
  },
};

export const NO_MEMORY: MemorySettings = {
  summaries: "agents",
  provider: null,
  model: "",
  baseUrl: "",
  keySet: false,
};

export const VOICE_MODEL = "gpt-realtime";
export const DEFAULT_VOICE = "marin";
export const CALL_MINUTES = [5, 10, 15, 20, 30, 45, 60] as const;
export const DAILY_MINUTES = [15, 30, 60, 90, 120, 180, 240, 480] as const;
export const DEFAULT_CALL = DEFAULT_CALL_MINUTES;
export const DEFAULT_DAILY = 60;
export const NOTES_LANGUAGES = [
  { id: "en", label: "English" },
  { id: "fr", label: "French" },
  { id: "auto", label: "Detect it for each phrase" },
] as const;

/** "45 minutes", "1 hour", "4 hours". */
export function minutesLabel(n: number): string {
  if (n >= 60 && n % 60 === 0) return n === 60 ? "1 hour" : `${n / 60} hours`;
  return `${n} minutes`;
}

/** Fields of a save with the secret only when typed; `trim` says whether it is sent trimmed. */
function withSecret<T extends object>(
  fields: T,
  name: string,
  typed: string,
  trim: boolean,
): T & Record<string, string> {
  const value = trim ? typed.trim() : typed;
  return value === "" ? (fields as T & Record<string, string>) : { ...fields, [name]: value };
}

export interface StorageDraft {
  endpoint: string;
  region: string;
  bucket: string;
  accessKeyId: string;
  secret: string;
  prefix: string;
  forcePathStyle: boolean;
}

export function storageDraft(s: StorageSettings | null): StorageDraft {
  return {
    endpoint: s?.endpoint ?? "",
    region: s?.region ?? "",
    bucket: s?.bucket ?? "",
    accessKeyId: s?.accessKeyId ?? "",
    secret: "",
    prefix: s?.prefix ?? "",
    forcePathStyle: s?.forcePathStyle ?? false,
  };
}

/** The secret access key goes exactly as typed: spaces can be part of it. */
export function storageBody(d: StorageDraft) {
  return withSecret(
    {
      endpoint: d.endpoint.trim(),
      region: d.region.trim(),
      bucket: d.bucket.trim(),
      accessKeyId: d.accessKeyId.trim(),
      prefix: d.prefix.trim(),
      forcePathStyle: d.forcePathStyle,
    },
    "secretAccessKey",
    d.secret,
    false,
  );
}

export function storageReady(d: StorageDraft, stored: StorageSettings | null): boolean {
  const secret = d.secret !== "" || stored?.secretSet === true;
  return !!(d.endpoint.trim() && d.bucket.trim() && d.accessKeyId.trim() && secret);
}

export interface MailDraft {
  host: string;
  port: string;
  secure: boolean;
  user: string;
  password: string;
  from: string;
}

export function mailDraft(m: MailSettings | null): MailDraft {
  return {
    host: m?.host ?? "",
    port: String(m?.port ?? 587),
    secure: m?.secure ?? false,
    user: m?.user ?? "",
    password: "",
    from: m?.from ?? "",
  };
}

/** The SMTP password goes exactly as typed. */
export function mailBody(d: MailDraft) {
  return withSecret(
    {
      host: d.host.trim(),
      port: Number(d.port),
      secure: d.secure,
      user: d.user.trim(),
      from: d.from.trim(),
    },
    "password",
    d.password,
    false,
  );
}

export function mailPasswordMissing(d: MailDraft, stored: MailSettings | null): boolean {
  return d.user.trim() !== "" && d.password === "" && !stored?.passwordSet;
}

export function mailReady(d: MailDraft, stored: MailSettings | null): boolean {
  return (
    !!d.host.trim() &&
    !!d.from.trim() &&
    portProblem(d.port) === null &&
    !mailPasswordMissing(d, stored)
  );
}

export interface TranscriptionDraft {
  provider: TranscriptionProvider;
  apiKey: string;
  model: string;
  language: string;
  mode: "fallback" | "always";
  baseUrl: string;
}

export function transcriptionDraft(t: TranscriptionSettings | null): TranscriptionDraft {
  return {
    provider: t?.provider ?? "openai",
    apiKey: "",
    model: t?.model ?? "",
    language: t?.language ?? "",
    mode: t?.mode ?? "fallback",
    baseUrl: t?.baseUrl ?? "",
  };
}

export function transcriptionBody(d: TranscriptionDraft) {
  return withSecret(
    {
      provider: d.provider,
      model: d.model.trim(),
      language: d.language.trim(),
      mode: d.mode,
      baseUrl: d.baseUrl.trim(),
    },
    "apiKey",
    d.apiKey,
    true,
  );
}

export interface MemoryDraft {
  summaries: Summaries;
  provider: MemoryProvider;
  apiKey: string;
  model: string;
  baseUrl: string;
}

export function memoryDraft(m: MemorySettings | null | undefined): MemoryDraft {
  const s = m ?? NO_MEMORY;
  return {
    summaries: s.summaries,
    // A new form starts with Anthropic.
    provider: s.provider ?? "anthropic",
    apiKey: "",
    model: s.model,
    baseUrl: s.baseUrl,
  };
}

/** The model's fields go only with the model; the other choices send who writes and nothing else. */
export function memoryBody(d: MemoryDraft) {
  if (d.summaries !== "model") return { summaries: d.summaries };
  return withSecret(
    {
      summaries: "model" as const,
      provider: d.provider,
      model: d.model.trim(),
      baseUrl: d.baseUrl.trim(),
    },
    "apiKey",
    d.apiKey,
    true,
  );
}

export interface VoiceDraft {
  enabled: boolean;
  apiKey: string;
  model: string;
  voice: string;
  notesLanguage: string;
  maxCallMinutes: number;
  maxDailyMinutes: number;
  setupCalls: boolean;
  baseUrl: string;
}

export function voiceDraft(v: VoiceSettings | null): VoiceDraft {
  return {
    enabled: v?.enabled ?? true,
    apiKey: "",
    model: v?.model ?? "",
    voice: v?.voice ?? "",
    notesLanguage: v?.notesLanguage || "en",
    maxCallMinutes: v?.maxCallMinutes ?? DEFAULT_CALL,
    maxDailyMinutes: v?.maxDailyMinutes ?? DEFAULT_DAILY,
    setupCalls: v?.setupCalls ?? true,
    baseUrl: v?.baseUrl ?? "",
  };
}

/** `notesLanguage` only where the server knows it. */
export function voiceBody(d: VoiceDraft, notesFeature: boolean) {
  const { apiKey, notesLanguage, ...rest } = d;
  return withSecret(
    {
      ...rest,
      provider: "openai" as const,
      model: d.model.trim(),
      baseUrl: d.baseUrl.trim(),
      ...(notesFeature ? { notesLanguage } : {}),
    },
    "apiKey",
    apiKey,
    true,
  );
}

/**
 * Whether a form's fields and save are off. Without the server's secret key nothing that
 * stores a credential can be saved; memory's agents and nobody store none.
 */
export function readOnly(canStoreSecrets: boolean, summaries?: Summaries): boolean {
  if (canStoreSecrets) return false;
  return summaries === undefined || summaries === "model";
}

/** The share of today's minutes used, and whether it is high (above 80 %). */
export function minutesBar(used: number, limit: number): { fraction: number; high: boolean } {
  const fraction = limit > 0 ? Math.min(1, Math.max(0, used / limit)) : 0;
  return { fraction, high: limit > 0 && used / limit > 0.8 };
}

// ---- summaries for the overview ----

export function storageSummary(
  storage: StorageSettings | null | undefined,
  filesOn: boolean,
  owner: boolean,
): string {
  if (storage) {
    const folder = storage.prefix.replace(/^\/+|\/+$/g, "");
    return `${providerOf(storage.endpoint)} · ${storage.bucket}${folder ? `/${folder}` : ""}`;
  }
  if (filesOn) {
    // Others can't read the settings: an own bucket and the server's look alike to them.
    return storage === null
      ? "Files, photos and custom emoji are kept in the server's bucket."
      : "";
  }
  return owner
    ? "Off. Connect a bucket so people can attach files and add photos."
    : "Off. Files, photos and custom emoji need it.";
}

export function mailSummary(
  mail: MailSettings | null | undefined,
  mailOn: boolean,
  owner: boolean,
): string {
  if (mail) return `${mail.host} · from ${mail.from}`;
  if (mailOn) return mail === null ? "Invites go out with the server's email settings." : "";
  return owner
    ? "Off. Add an SMTP server so invites can be emailed."
    : "Off. Share the invite code instead.";
}

export function transcriptionSummary(
  t: TranscriptionSettings | null | undefined,
  capability: string | undefined,
): string {
  if (t) {
    const label = TRANSCRIPTION_PROVIDERS[t.provider]?.label ?? t.provider;
    return `${label} · ${t.mode === "always" ? "every clip" : "when a computer can't"}`;
  }
  if (!capability || capability === "off") {
    return "On each computer. Add a cloud provider for computers that can't.";
  }
  return "A cloud provider transcribes clips.";
}

export function memorySummary(m: MemorySettings | null | undefined): {
  text: string;
  badge: string;
} {
  const s = m ?? NO_MEMORY;
  if (s.summaries === "model" && s.provider) {
    return { text: `Summaries by ${MEMORY_PROVIDERS[s.provider].label}`, badge: "Model" };
  }
  if (s.summaries === "off") {
    return { text: "No summaries. Agents still know where they've been.", badge: "No summaries" };
  }
  return {
    text: "Agents remember where they've been, and summarise it on their computers.",
    badge: "Agents",
  };
}

export function voiceSummary(on: boolean, owner: boolean): string {
  if (on) return "People can call their agents.";
  return owner
    ? "Off. Add a realtime voice provider so people can talk to their agents."
    : "Off. An owner can turn calls on.";
}

export function huddlesSummary(on: boolean, owner: boolean): string {
  if (on) return "People can talk live in rooms and direct messages.";
  return owner
    ? "Off. Turn them on here, once the server has LiveKit."
    : "Off. An owner can turn huddles on.";
}
