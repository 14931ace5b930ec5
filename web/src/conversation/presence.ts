// The presence word of the other person in a one-to-one conversation, from the workspace's
// one presence snapshot.
import { usePresenceOf } from "../people";

export type PresenceWord = "Online" | "Away" | "Offline";

const WORDS = { online: "Online", away: "Away", offline: "Offline", unknown: null } as const;

/** "Online", "Away" or "Offline"; null while presence can't be told. */
export function usePresenceWord(memberId: string | null): PresenceWord | null {
  return WORDS[usePresenceOf(memberId)];
}
