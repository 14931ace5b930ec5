// What every block and element of one rendered message reads: who is looking, the message's
// server state, its control values and the calls that answer the server.
import { createContext, useContext } from "react";
import type { Conversation, Member } from "../../lib/live";
import type { Block, BlockElement, BlockState, MessageRecord } from "../types";
import type { ControlValue, ControlValues, Viewer } from "./logic";

export interface BlocksEnv {
  /** Private answers and dialogs: every interaction does nothing. */
  readOnly: boolean;
  message: MessageRecord | null;
  viewer: Viewer;
  member(id: string | null | undefined): Member | undefined;
  conversation(id: string | null | undefined): Conversation | undefined;
  /** The viewer's rooms, for menus of rooms. */
  rooms(): { id: string; name: string }[];
  stateOf(blockId: string): BlockState | undefined;
  /** The busy control: "{block id}/{action id}" or "submit/{block or callback id}". */
  busy: string | null;
  /** Sends `blockAction` for an element; resolves true when it succeeded. */
  act(blockId: string, element: BlockElement, value?: ControlValue): Promise<boolean>;
  /** Sends `blockChange`; resolves true when it succeeded. */
  change(blockId: string, body: Record<string, unknown>, busyKey?: string): Promise<boolean>;
  /** Sends a form block's values; clears them when it succeeded. */
  submitForm(blockId: string, fields: readonly BlockElement[]): Promise<boolean>;
  /** Sends a survey's answers as a `blockChange`; clears them when it succeeded. */
  submitSurvey(blockId: string, fields: readonly BlockElement[]): Promise<boolean>;
  openLink(address: string): void;
  /** Copies and says so in a toast: `done` on success, "Couldn't copy" otherwise. */
  copy(text: string, done?: string): Promise<void>;
  toast(text: string, danger?: boolean): void;
  openApp(element: BlockElement): void;
  openTask(id: string | null | undefined): void;
  approveRun(runId: string): Promise<void>;
}

export const BlocksContext = createContext<BlocksEnv | null>(null);

export function useBlocksEnv(): BlocksEnv {
  const env = useContext(BlocksContext);
  if (!env) throw new Error("useBlocksEnv outside a blocks view");
  return env;
}

/** Where an element's value lives: the message's controls, a form, or a dialog's own fields. */
export interface FieldScope {
  /** Inside a form or a dialog: changes only store their value. */
  inForm: boolean;
  values: ControlValues;
  setValue(id: string, value: ControlValue): void;
  errors: Record<string, string>;
}

export const FieldScopeContext = createContext<FieldScope | null>(null);

export function useFieldScope(): FieldScope {
  const scope = useContext(FieldScopeContext);
  if (!scope) throw new Error("useFieldScope outside a blocks view");
  return scope;
}

/** Renders one block; given through context so nested blocks need no import cycle. */
export type RenderBlock = (block: Block, id: string) => React.ReactNode;

export const RenderBlockContext = createContext<RenderBlock>(() => null);
