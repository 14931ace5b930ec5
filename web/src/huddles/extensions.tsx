// Where later huddle pieces plug in: the agent bridge, the notes captures, whatever binds to
// each new media controller, and the whiteboard and notes views. The app root builds one;
// every slot is empty by default, and without a bridge factory agents aren't offered.
import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { HuddleMedia } from "./media/HuddleMedia";
import type { HuddlesApi } from "./client";
import type { Huddle } from "./types";
import type { VoiceApi } from "../agents/voice/client";

export type BridgeStatus = "starting" | "live" | "ended" | "failed";

export type BridgePhase = "starting" | "connecting" | "live" | "ending" | "ended" | "failed";

/** A piece of work the agent's voice handed to its runs, as the server answers it. */
export interface BridgeAction {
  id: string;
  request: string;
  status: string;
  result?: string | null;
  error?: string | null;
  /** The thread message that started the run. */
  messageId?: string | null;
}

/** What the provider and the views read of a bridge. */
export interface BridgeView {
  agentId: string;
  huddleId: string;
  /** The coarse state the window shows: connecting counts as starting, ending as live. */
  status: BridgeStatus;
  phase: BridgePhase;
  agentName: string;
  /** Null until the server made the call. */
  callId: string | null;
  /** When the agent went live (ms since the epoch). */
  connectedAt: number | null;
  /** The call's limit. */
  maxSeconds: number;
  actions: readonly BridgeAction[];
  /** Who pressed Ask, while the ask is pending. */
  askedBy: string | null;
  /** Why it failed. */
  error: string | null;
}

/** An open permission request of a run the agent's work started. */
export interface BridgePermission {
  id: string;
  summary: string;
  deciderIds: readonly string[];
}

/** An agent listening and speaking in a huddle, run from this app. */
export interface AgentBridge {
  readonly agentId: string;
  readonly huddleId: string;
  view(): BridgeView;
  subscribe(listener: () => void): () => void;
  /** Joins with the huddle's media. */
  start(media: HuddleMedia): void;
  /** The media to hear and speak through changed (a rejoin makes a new one). */
  attach(media: HuddleMedia): void;
  setHuddle(huddle: Huddle): void;
  /** Someone pressed Ask for this agent. */
  markAsk(memberId: string): void;
  /** A permission request of the agent's work; `decides` when the user may answer it. */
  onPermission(request: BridgePermission, decides: boolean): void;
  hangUp(): void;
  /** The page is closing: the call's end must outlive it. */
  unload(): void;
}

export interface BridgeParams {
  api: HuddlesApi;
  voice: VoiceApi;
  huddle: Huddle;
  agent: { id: string; name: string; handle: string };
  /** A member's display name. */
  nameOf(memberId: string): string | null;
  /** Hands a fresher huddle record to the provider. */
  onHuddle(huddle: Huddle): void;
  /** The per-call limit, in seconds. */
  maxSeconds: number;
  /** The huddle's other agents, for judging who is addressed. */
  others: { name: string; handle: string }[];
}

export interface Capture {
  stop(): void;
}

export interface NotesCaptureParams {
  api: HuddlesApi;
  huddleId: string;
  media: HuddleMedia;
  /** The capture stopped on its own; the message says why. */
  onStop(message: string): void;
}

export interface ScreenDrawingProps {
  sid: string;
  memberId: string;
  local: boolean;
}

/** The slots the shared screens show. */
export type ScreenSlots = Pick<
  NonNullable<HuddleExtensions["slots"]>,
  "screenMarks" | "screenDrawing" | "ownScreenLabel" | "ownScreenNotice"
>;

export interface HuddleExtensions {
  createBridge?: (params: BridgeParams) => AgentBridge;
  notesCapture?: (params: NotesCaptureParams) => Capture;
  screenCapture?: (params: Omit<NotesCaptureParams, "onStop">) => Capture;
  /** Given each new media controller (the whiteboard binds its model here). */
  onMedia?: (media: HuddleMedia, huddleId: string) => void;
  slots?: {
    whiteboardButton?: ComponentType;
    whiteboard?: ComponentType;
    /** On the user's own shared screen: what others' marks on it do. */
    screenMarks?: ComponentType;
    /** Over each big shared screen: drawing on it. */
    screenDrawing?: ComponentType<ScreenDrawingProps>;
    /** The label of the user's own shared screen; `fallback` is the plain one. */
    ownScreenLabel?: ComponentType<{ fallback: string }>;
    /** On the user's own shared screen: what the notes take of it. */
    ownScreenNotice?: ComponentType;
    notesToggle?: ComponentType;
    notesStatus?: ComponentType;
    notesPane?: ComponentType;
    endedNotesButton?: ComponentType<{ huddle: Huddle }>;
  };
}

const NONE: HuddleExtensions = {};
const ExtensionsContext = createContext<HuddleExtensions>(NONE);

export function HuddleExtensionsProvider({
  value,
  children,
}: {
  value: HuddleExtensions;
  children: ReactNode;
}) {
  return <ExtensionsContext.Provider value={value}>{children}</ExtensionsContext.Provider>;
}

export function useHuddleExtensions(): HuddleExtensions {
  return useContext(ExtensionsContext);
}
