// What the current huddle's hosts do with people from outside: let link guests in or turn
// them away, take a guest out, lock the huddle, share the meeting link.
import { useMemo } from "react";
import { useLiveWorkspace } from "../../lib/live";
import { useCopyText } from "../../ui/clipboard";
import { useToast } from "../../ui/Toast";
import type { Huddle, WaitingGuest } from "../types";
import { useHuddles } from "./HuddleProvider";

/** The scheduled meeting a huddle was started for, as far as guests go. */
export interface GuestMeeting {
  hostId: string;
  link: string | null;
  access: string;
  linkGuests: boolean;
}

export interface GuestTools {
  canManage: boolean;
  /** Link guests asking in; only for those who can manage. */
  waiting: WaitingGuest[];
  link: string | null;
  linkOpen: boolean;
  admit(guestId: string): Promise<void>;
  deny(guestId: string): Promise<void>;
  remove(guestId: string, name: string): Promise<void>;
  lock(locked: boolean): Promise<void>;
  copyLink(): Promise<void>;
  /** A media identity's name: a link guest's own, else "Guest". */
  guestName(identity: string): string;
}

/** Names a "guest:" media identity by the huddle's web guests; null for members. */
export function guestNameOf(huddle: Huddle | null, identity: string): string | null {
  if (!identity.startsWith("guest:")) return null;
  return huddle?.webGuests?.find((g) => g.identity === identity)?.name || "Guest";
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function useGuestTools(meeting: GuestMeeting | null = null): GuestTools {
  const { current, member, api } = useHuddles();
  const toast = useToast();
  const copy = useCopyText();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const viewerHost = !!meeting && meeting.hostId === viewerId;

  return useMemo(() => {
    const canManage = current?.status === "live" && (member || viewerHost);
    const act = async (work: () => Promise<unknown>, failure: string, done?: string) => {
      try {
        await work();
        if (done) toast(done);
      } catch (error) {
        toast(errorText(error, failure), { tone: "danger" });
      }
    };
    const id = current?.id ?? "";
    return {
      canManage,
      waiting: canManage ? (current?.waiting ?? []) : [],
      link: meeting?.link ?? null,
      linkOpen: !!meeting && meeting.access === "link" && meeting.linkGuests,
      admit: (guestId) => act(() => api.admitGuest(id, guestId), "Couldn't let them in."),
      deny: (guestId) => act(() => api.denyGuest(id, guestId), "Couldn't turn them away."),
      remove: (guestId, name) =>
        act(
          () => api.removeGuest(id, guestId),
          "Couldn't remove them.",
          `${name} was removed from the huddle.`,
        ),
      lock: (locked) =>
        act(
          () => api.lock(id, locked),
          "Couldn't change the lock.",
          locked ? "Locked: nobody new can join." : "Unlocked: people can ask to join again.",
        ),
      copyLink: async () => {
        const link = meeting?.link;
        const copied = link ? await copy(link) : false;
        if (copied) toast("Link copied.");
        else toast("Couldn't copy the link.", { tone: "danger" });
      },
      guestName: (identity) => guestNameOf(current, identity) ?? "Guest",
    };
  }, [current, member, viewerHost, meeting, api, toast, copy]);
}
