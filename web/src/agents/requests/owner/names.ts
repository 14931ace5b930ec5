// Members' names for the request cards, live.
import { useCallback } from "react";
import { useLive } from "../../../lib/live";
import type { NameOf } from "./phrases";

/** A member's display name, or undefined when the member isn't known. */
export function useNameOf(): NameOf {
  const members = useLive((s) => s.members);
  return useCallback((id) => (id && members.get(id)?.displayName) || undefined, [members]);
}
