// What huddles add: the voice-call, huddle and meeting providers around the workspace, the
// window and the bar, and the ways in: header buttons, marks, cards, the page and Settings.
import { useCallback, useMemo, type ReactNode } from "react";
import { own, type Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import { JUMP_EVENT, desktop } from "../desktop";
import { callRefusal, NO_MICROPHONE_ACCESS_TEXT } from "../lib/media";
import { sendBus } from "../shell/bus";
import { HuddleExtensionsProvider, type HuddleExtensions } from "./extensions";
import { ScreenMarksHost, drawExtensions } from "./draw/extensions";
import { createNotesExtensions, type OpenVoiceLink } from "./notes";
import { createBridgeFactory } from "./bridge";
import type { ConnectInfo } from "../agents/voice/link";
import { HuddleProvider, useHuddlesMaybe } from "./provider";
import {
  HuddleHeaderButton,
  HuddleSchedulingProvider,
  ScheduleHuddleButton,
} from "./entry/HeaderButtons";
import { MeetingsProvider, useMeetingsMaybe } from "./meetings/MeetingsProvider";
import { joinMeeting } from "./meetings/client";
import { ScheduleHost } from "./meetings/schedule/ScheduleHost";
import { useLiveWorkspace } from "../lib/live";
import { InHuddleBadge, RoomHuddleMarker, useHuddlesEntry } from "./entry/Sidebar";
import type { PageEntryExtra } from "../shell/sidebarSlots";

const LazyWindowHost = lazyView(() =>
  import("./window/WindowHost").then((m) => m.HuddleWindowHost),
);
const LazyHuddleBar = lazyView(() => import("./window/HuddleBar").then((m) => m.HuddleBar));
const HuddlesPage = lazyView(() => import("./page").then((m) => m.HuddlesPage));
const HuddleSettings = lazyView(() => import("./settings").then((m) => m.HuddleSettings));
const RingCards = lazyView(() => import("./entry/RingCards").then((m) => m.RingCards));
const HuddleCard = lazyView(() => import("./entry/HuddleCard").then((m) => m.HuddleCardView));
const MeetingCard = lazyView(() => import("./meetings/MeetingCard").then((m) => m.MeetingCardView));
const ReminderCards = lazyView(() =>
  import("./meetings/ReminderCards").then((m) => m.ReminderCards),
);

// The meetings' reminders share the ring cards' region; their chunk comes with the first one.
function Reminders() {
  const meetings = useMeetingsMaybe();
  return meetings?.available && meetings.reminders.length > 0 ? <ReminderCards /> : null;
}

// The cards' live region is in the page before a ring arrives, so the ring is announced.
function Rings() {
  return useHuddlesMaybe()?.available ? (
    <RingCards>
      <Reminders />
    </RingCards>
  ) : null;
}
Rings.preload = RingCards.preload;

function useEntry(): PageEntryExtra {
  const meetings = useMeetingsMaybe();
  const entry = useHuddlesEntry(meetings?.laterToday ?? 0);
  return {
    shown: meetings?.available ?? false,
    title: entry.title,
    dot: entry.liveDot,
    trailing: entry.count > 0 ? String(entry.count) : undefined,
  };
}

// Notes hear each voice through the calls' link, opened silent; its chunk comes with the first.
const openLink: OpenVoiceLink = (connect, stream, onEvent, onFailure) =>
  import("../agents/voice/link").then(({ openVoiceLink }) =>
    openVoiceLink(
      connectInfo(connect),
      stream,
      onEvent,
      (message) => onFailure(new Error(message)),
      { play: false, keepTracks: true },
    ),
  );

function connectInfo(connect: unknown): ConnectInfo {
  const c = (connect ?? {}) as Partial<ConnectInfo>;
  if (typeof c.url !== "string" || typeof c.clientSecret !== "string") {
    throw new Error("The voice service's answer was incomplete.");
  }
  return { url: c.url, clientSecret: c.clientSecret };
}

const notes = createNotesExtensions({ openLink });

// An agent hears the huddle's mix through the same link, its voice handed back to publish.
const createBridge = createBridgeFactory({
  // The agent needs no microphone of the user's, only WebRTC.
  refusal: () => {
    const refusal = callRefusal(desktop.platform);
    return refusal === NO_MICROPHONE_ACCESS_TEXT ? null : refusal;
  },
  openLink: (connect, mix, onEvent, onFail, onVoice) =>
    import("../agents/voice/link").then(({ openVoiceLink }) =>
      openVoiceLink(connectInfo(connect), mix, onEvent, onFail, {
        play: false,
        keepTracks: true,
        onVoice,
      }),
    ),
});

const EXTENSIONS: HuddleExtensions = {
  ...notes,
  createBridge,
  onMedia: drawExtensions.onMedia,
  slots: { ...drawExtensions.slots, ...notes.slots },
};

// The window and the bar draw nothing outside a huddle: their chunks wait for one (or for idle
// time), not for the first paint.
function WindowHost() {
  return useHuddlesMaybe()?.current ? <LazyWindowHost /> : null;
}
WindowHost.preload = LazyWindowHost.preload;

function HuddleBar({ rail }: { rail: boolean }) {
  return useHuddlesMaybe()?.current ? <LazyHuddleBar rail={rail} /> : null;
}
HuddleBar.preload = LazyHuddleBar.preload;

// Others' marks on the user's shared screen, kept over it while in a huddle.
function Marks() {
  return useHuddlesMaybe()?.current ? <ScreenMarksHost /> : null;
}
Marks.preload = ScreenMarksHost.preload;

function Extensions({ children }: { children: ReactNode }) {
  return <HuddleExtensionsProvider value={EXTENSIONS}>{children}</HuddleExtensionsProvider>;
}

function Huddles({ children }: { children: ReactNode }) {
  const api = useLiveWorkspace().api;
  // Settings closes and the conversation opens; a message opens with its thread.
  const onOpen = useCallback((roomId: string, messageId?: string) => {
    sendBus("pellmora:open-conversation", { id: roomId });
    if (messageId) sendBus(JUMP_EVENT, { roomId, messageId, parentId: messageId });
  }, []);
  const props = useMemo(
    () => ({ onOpen, joinMeeting: (id: string) => joinMeeting(api, id) }),
    [onOpen, api],
  );
  return <HuddleProvider {...props}>{children}</HuddleProvider>;
}

// The header's schedule button goes by the meetings: whether there are any, and their dialog.
function Scheduling({ children }: { children: ReactNode }) {
  const meetings = useMeetingsMaybe();
  const available = meetings?.available ?? false;
  const schedule = meetings?.schedule;
  const value = useMemo(
    () => ({
      meetingsAvailable: available,
      schedule: schedule && ((roomId: string | null) => schedule(roomId ? { roomId } : {})),
    }),
    [available, schedule],
  );
  return <HuddleSchedulingProvider value={value}>{children}</HuddleSchedulingProvider>;
}

function Meetings({ children }: { children: ReactNode }) {
  return (
    <MeetingsProvider>
      <Scheduling>{children}</Scheduling>
    </MeetingsProvider>
  );
}

export const huddlesArea: Area = {
  name: "huddles",
  providers: {
    huddleExtensions: Extensions,
    huddles: Huddles,
    meetings: Meetings,
  },
  pages: { huddles: HuddlesPage },
  settingsPages: { "workspace:huddles": own(HuddleSettings) },
  hosts: [WindowHost, Rings, Marks, ScheduleHost],
  sidebar: {
    foot: HuddleBar,
    roomMarker: RoomHuddleMarker,
    memberBadge: InHuddleBadge,
    entries: { huddles: useEntry },
  },
  conversationSlots: {
    headerActions: { huddle: HuddleHeaderButton, meeting: ScheduleHuddleButton },
  },
  messageSlots: {
    special: {
      huddle: (message) => <HuddleCard message={message} />,
      scheduledHuddle: (message) => <MeetingCard message={message} />,
    },
  },
};
