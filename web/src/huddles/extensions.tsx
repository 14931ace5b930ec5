// Where later huddle pieces plug in: the agent bridge, the notes captures, whatever binds to
// each new media controller, and the whiteboard and notes views. The app root builds one;
// every slot is empty by default, and without a bridge factory agents aren't offered.
import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { HuddleMedia } from "./media/HuddleMedia";
import type { HuddlesApi } from "./client";
import type { Huddle } from "./types";

export type BridgeStatus = "starting" | "live" | "ended" | "failed";

/** What the provider and the views read of a bridge. */
export interface BridgeView {
  agentId: string;
  huddleId: string;
  status: BridgeStatus;
  /** Why it failed. */
  error: string | null;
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
  /** The user asked the agent something. */
  markAsk(): void;
  hangUp(): void;
}

export interface BridgeParams {
  api: HuddlesApi;
  huddle: Huddle;
  agent: { id: string; name: string; handle: string };
  /** The longest call allowed, in seconds. */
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
