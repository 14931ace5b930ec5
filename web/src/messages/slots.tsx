// What later areas plug into messages: one typed context, given by the workspace root and
// rebuilt in tests. An empty slot shows a line naming the content, never raw data.
import { createContext, useContext, type ReactNode } from "react";
import type { IconName } from "../ui";
import type { Conversation } from "../lib/live";
import type { FileRecord, MessageRecord } from "./types";

export type SpecialKind = "huddle" | "scheduledHuddle" | "voiceCall" | "app" | "taskCard";

/** One entry a later area adds to the "More actions" menu. */
export interface SlotMenuEntry {
  key: string;
  label: string;
  detail?: string;
  icon?: IconName;
  onSelect: () => void;
}

export interface EditorSlotProps {
  initial: string;
  placeholder: string;
  onSubmit: (text: string) => void;
  onCancel: () => void;
  busy: boolean;
}

export interface MessageSlots {
  /** Views shown in place of the body for special contents. */
  special?: Partial<Record<SpecialKind, (message: MessageRecord) => ReactNode>>;
  /** Cards of system events owned by other areas; undefined when not theirs. */
  systemCard?: (message: MessageRecord) => ReactNode | undefined;
  /** Items of a row's footer, in order (call note, automation tag, run details, to-do marker). */
  footer?: ((message: MessageRecord) => ReactNode)[];
  /** Run cards under a row in a room's main stream. */
  runCards?: (message: MessageRecord, conversation: Conversation | undefined) => ReactNode;
  /** True while the agent has a running run (the portrait's working ring). */
  working?: (memberId: string) => boolean;
  /** Opens a to-do; present while the to-do feature is there. */
  openTodo?: (todoId: string) => void;
  /** A hover-action toggle for to-dos. */
  todoToggle?: (message: MessageRecord) => ReactNode;
  /** Menu entries: the task toggle, "Share to a room…", "Continue in {runtime}". */
  menu?: {
    task?: (message: MessageRecord) => SlotMenuEntry | null;
    share?: (message: MessageRecord) => SlotMenuEntry | null;
    continueIn?: (message: MessageRecord) => SlotMenuEntry | null;
  };
  /** The status badge after a person's name. */
  statusBadge?: (memberId: string) => ReactNode;
  /** Opens the file viewer with the file and the ordered list it belongs to. */
  openFile?: (file: FileRecord, list: FileRecord[]) => void;
  clipPlayer?: (file: FileRecord) => ReactNode;
  /** An inline preview of a file, when file previews are on and the file has one. */
  inlinePreview?: (file: FileRecord) => ReactNode | undefined;
  /** The GitHub identity prompt of a relay card. */
  githubPrompt?: (message: MessageRecord) => ReactNode;
  /** The inline editor; a plain text area when absent. */
  editor?: (props: EditorSlotProps) => ReactNode;
}

const SlotsContext = createContext<MessageSlots>({});

export const MessageSlotsProvider = SlotsContext.Provider;

export function useMessageSlots(): MessageSlots {
  return useContext(SlotsContext);
}

/** The line an empty special slot shows. */
export const SPECIAL_NAMES: Record<SpecialKind, string> = {
  huddle: "A huddle",
  scheduledHuddle: "A scheduled huddle",
  voiceCall: "A voice call",
  app: "An app",
  taskCard: "A task",
};
