// Setup calls live elsewhere: a voice host fills this context with its status, the way to start
// a setup call and the compact call bar. Without one the wizard offers no call.
import { createContext, type ReactNode } from "react";
import type { ReviewAnswer } from "./setupCall";

/** What the call's tools answer: the form in one line, and what was refused or changed. */
export interface FillToolAnswer {
  form: string;
  problems: string[];
}

/** The wizard's form as a setup call sees it: its two tools. */
export interface SetupForm {
  /** The tool "fill_agent_setup", given the tool's arguments. */
  fill(args: unknown): FillToolAnswer;
  /** The tool "show_review". */
  review(): ReviewAnswer;
}

/** The part of the workspace's voice status the wizard reads. */
export interface SetupCallStatus {
  /** Calls are on for the workspace. */
  enabled: boolean;
  /** Setup calls are offered. */
  setupCalls?: boolean;
}

export interface SetupCallHostValue {
  /** The workspace's voice status; null while it has no voice. */
  status: SetupCallStatus | null;
  startSetup?: (form: SetupForm) => void;
  /** The compact call bar while a setup call is open, else null. */
  setupCallBar(): ReactNode;
}

export const SetupCallHost = createContext<SetupCallHostValue | null>(null);

/** Whether a setup call can be offered. */
export function offersSetupCall(host: SetupCallHostValue | null): boolean {
  return !!host?.startSetup && !!host.status?.enabled && host.status.setupCalls === true;
}
