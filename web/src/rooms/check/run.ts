// The check before a send in a private room or a direct message: ask about people outside the
// room, then hand a mentioned agent to "Bring in an agent" instead of sending.
import { errorText } from "../../lib/api/errors";
import type { Conversation, Member } from "../../lib/live";
import type { PrivateRoomCheckInput } from "../../conversation/slots";
import type { ToastOptions } from "../../ui";
import { checkTargets, type CheckContext } from "./rules";

export type OutsiderChoice = "cancel" | "send" | "add";

export const THREAD_BRING_IN = "Bring the agent in from the conversation first.";

export interface CheckDeps extends CheckContext {
  /** Shows the confirmation; resolves with what was chosen. */
  ask: (people: Member[], conversation: Conversation) => Promise<OutsiderChoice>;
  /** Adds the people to the room (and puts the answer into the store). */
  addMembers: (roomId: string, memberIds: string[]) => Promise<void>;
  toast: (message: string, options?: ToastOptions) => void;
}

/** Whether the message may be sent now. */
export async function runPrivateRoomCheck(
  input: PrivateRoomCheckInput,
  deps: CheckDeps,
): Promise<boolean> {
  const { conversation: c, text, parentId, bringIn } = input;
  const { people, agents } = checkTargets(c, text, deps);
  if (people.length > 0) {
    const choice = await deps.ask(people, c);
    if (choice === "cancel") return false;
    if (choice === "add") {
      try {
        await deps.addMembers(
          c.id,
          people.map((p) => p.id),
        );
      } catch (error) {
        deps.toast(errorText(error), { tone: "danger" });
        return false;
      }
    }
  }
  if (agents.length > 0) {
    // The agent isn't sent the message: bringing it in posts the text as its brief.
    if (parentId) {
      deps.toast(THREAD_BRING_IN, { action: "Open", onAction: () => bringIn(text) });
    } else {
      bringIn(text);
    }
    return false;
  }
  return true;
}

// The host (mounted once in the workspace) answers checks; the slot reaches it through here.
type Check = (input: PrivateRoomCheckInput) => Promise<boolean>;
let host: Check | null = null;

/** Installs the workspace's check; the returned function removes it again. */
export function setPrivateRoomCheck(check: Check): () => void {
  host = check;
  return () => {
    if (host === check) host = null;
  };
}

/** The `privateRoomCheck` slot: the host's answer, or a pass while none is mounted. */
export function privateRoomCheck(input: PrivateRoomCheckInput): Promise<boolean> {
  return host ? host(input) : Promise.resolve(true);
}
