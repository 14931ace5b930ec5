// What every drawing view reads: the current huddle's hub, redrawn on each change, and who
// the user is and may do.
import { useCallback, useSyncExternalStore } from "react";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { displayName, firstName } from "../../lib/live/lookups";
import { useHuddlesMaybe } from "../provider";
import type { DrawHub } from "./hub";
import { hubOf, subscribeHubs } from "./registry";

const none = () => () => {};
const zero = () => 0;

export interface DrawContext {
  hub: DrawHub | null;
  /** Bumps on every hub change. */
  version: number;
  me: string;
  /** The huddle is live and its permissions let the user send data. */
  mayDraw: boolean;
  /** The user is a member of the huddle's conversation. */
  member: boolean;
  firstNameOf(memberId: string): string;
}

export function useDraw(): DrawContext {
  const huddles = useHuddlesMaybe();
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const media = huddles?.media;
  const hub = useSyncExternalStore(subscribeHubs, () => hubOf(media));
  const me = live.viewer.memberId ?? "";
  if (hub) hub.me = me;
  const version = useSyncExternalStore(hub?.subscribe ?? none, hub?.getVersion ?? zero);
  const view = huddles?.view;
  const firstNameOf = useCallback((id: string) => firstName(displayName(members, id)), [members]);
  return {
    hub,
    version,
    me,
    mayDraw: !!view && view.phase === "live" && view.allowed.reactions,
    member: huddles?.member ?? false,
    firstNameOf,
  };
}
