// What the server tells about an agent chat: its past conversations and the history a
// person's computer offers for import.
import type { Message } from "../../lib/api/types";

export type HistoryRuntime = "claude-code" | "codex";

export interface ImportedFrom {
  /** The import's id. */
  id: string;
  runtime: HistoryRuntime;
  cwd?: string | null;
  computerName?: string | null;
  resumable?: boolean;
  /** Turns left on the computer. */
  skipped?: number;
}

export interface ChatConversation {
  id: string;
  title: string;
  startedAt: string;
  messageCount: number;
  /** The one the chat is in now. */
  current?: boolean;
  imported?: ImportedFrom | null;
}

export interface HistoryFolder {
  path: string;
  claudeCode: number;
  codex: number;
  lastActiveAt?: string | null;
}

export interface HistorySession {
  runtime: HistoryRuntime;
  sessionId: string;
  title: string;
  firstPrompt?: string | null;
  gitBranch?: string | null;
  cwd?: string | null;
  startedAt?: string | null;
  updatedAt?: string | null;
  messages: number;
  imported?: boolean;
  /** Turns added since it was imported. */
  newTurns?: number;
}

export interface PreviewTurn {
  key: string;
  at?: string | null;
  prompt: string;
  images?: number;
  reply?: string | null;
  replyAt?: string | null;
  /** One-line tool steps. */
  steps?: string[];
}

export interface SessionPreview {
  resumable: boolean;
  /** Why it can't be resumed. */
  resumeNote?: string | null;
  /** Turns that would stay on the computer. */
  skipped?: number;
  turns: PreviewTurn[];
}

export interface ImportResult {
  status: "imported" | "appended" | "unchanged" | "failed";
  conversationId?: string | null;
  error?: string | null;
}

export interface MessageConversation {
  conversationId: string;
  current: boolean;
}

export type ChatMessages = Message[];
