// The workspace settings record and the voice settings, as the server answers them.

export interface StorageSettings {
  endpoint: string;
  region: string;
  bucket: string;
  accessKeyId: string;
  /** A secret access key is stored. */
  secretSet: boolean;
  forcePathStyle: boolean;
  prefix: string;
}

export interface MailSettings {
  host: string;
  port: number;
  /** True: TLS on connect; false: STARTTLS. */
  secure: boolean;
  user: string;
  passwordSet: boolean;
  from: string;
}

export type TranscriptionProvider = "openai" | "groq" | "deepgram" | "assemblyai";

export interface TranscriptionSettings {
  provider: TranscriptionProvider;
  model: string;
  language: string;
  mode: "fallback" | "always";
  baseUrl: string;
  keySet: boolean;
}

export type MemoryProvider = "openai" | "anthropic";
export type Summaries = "agents" | "model" | "off";

export interface MemorySettings {
  summaries: Summaries;
  provider: MemoryProvider | null;
  model: string;
  baseUrl: string;
  keySet: boolean;
}

export interface WorkspaceSettings {
  storage: StorageSettings | null;
  mail: MailSettings | null;
  transcription: TranscriptionSettings | null;
  memory?: MemorySettings | null;
  /** The server can store credentials (it has its secret key). */
  canStoreSecrets: boolean;
}

export interface MemoryStatus {
  summarised: number;
  waiting: number;
  failed: number;
  error: string | null;
}

export interface VoiceSettings {
  enabled: boolean;
  model: string;
  voice: string;
  baseUrl: string;
  maxCallMinutes: number;
  maxDailyMinutes: number;
  setupCalls: boolean;
  notesLanguage: string;
  keySet: boolean;
}

export interface VoiceSettingsReply {
  voice: VoiceSettings | null;
  canStoreSecrets: boolean;
}
