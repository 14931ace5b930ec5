// The workspace's meetings for every view: the list kept current by the realtime events, the
// upcoming ones, the reminders with their ring, and the record of occurrences that passed
// without a huddle.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { isQuiet, playNamedSound, readSoundPrefs } from "../../desktop";
import { hasFeature } from "../../lib/api/features";
import { useConnection, useLive, useLiveEvents, useLiveWorkspace } from "../../lib/live";
import type { LiveEvent } from "../../lib/live";
import { useHuddlesMaybe } from "../provider";
import { createMeetingsApi, type MeetingsApi } from "./client";
import { useScheduleTarget } from "./useScheduleTarget";
import { changeBody } from "./notices";
import { readPassed, savePassed, staleAction } from "./passed";
import {
  applyReminder,
  dropReminders,
  REMINDER_TTL_MS,
  ringsAgain,
  startRing,
  startSet,
} from "./reminders";
import {
  isCancelled,
  laterTodayCount,
  nextPassed,
  staleMeetings,
  upcomingOf,
  upsertMeeting,
} from "./rules";
import type {
  Meeting,
  MeetingUpdatedEvent,
  PassedEntry,
  ReminderEntry,
  ScheduleTarget,
} from "./types";

export interface MeetingsValue {
  available: boolean;
  meetings: ReadonlyMap<string, Meeting>;
  /** Sorted by start. */
  upcoming: readonly Meeting[];
  reminders: readonly ReminderEntry[];
  passed: readonly PassedEntry[];
  dismiss(key: string): void;
  upsert(meeting: Meeting): void;
  schedule(target: ScheduleTarget): void;
  scheduling: ScheduleTarget | null;
  closeSchedule(): void;
  /** Upcoming meetings that start today; follows the clock by the minute. */
  laterToday: number;
  api: MeetingsApi;
}

export const NO_SCHEDULING = "Scheduling isn't in this version of the app yet.";
const PASS_MS = 30_000;
const TICK_MS = 60_000;

const MeetingsContext = createContext<MeetingsValue | null>(null);

export function useMeetings(): MeetingsValue {
  const value = useContext(MeetingsContext);
  if (!value) throw new Error("useMeetings outside MeetingsProvider");
  return value;
}

/** The meetings, or null where no provider is mounted. */
export function useMeetingsMaybe(): MeetingsValue | null {
  return useContext(MeetingsContext);
}

export interface MeetingsProviderProps {
  /** The clock; tests pass their own. */
  now?: () => Date;
  /** Plays the ring of "start" reminders once; tests pass their own. */
  playRing?: () => void;
  children?: ReactNode;
}

const systemNow = () => new Date();

function playRingSound(): void {
  const prefs = readSoundPrefs();
  if (prefs.sounds) void playNamedSound("huddle-ring", prefs.volume);
}

const isReminderKind = (kind: unknown): kind is ReminderEntry["kind"] =>
  kind === "before" || kind === "start";

export function MeetingsProvider({
  now = systemNow,
  playRing = playRingSound,
  children,
}: MeetingsProviderProps) {
  const live = useLiveWorkspace();
  const huddles = useHuddlesMaybe();
  const feature = useLive((s) => !!s.workspace && hasFeature(s.workspace, "scheduled-huddles"));
  const workspaceId = useLive((s) => s.workspace?.id);
  const available = !!huddles?.available && feature;
  const connection = useConnection().connection;
  const api = useMemo(
    () =>
      createMeetingsApi(live.api, () => {
        const ws = live.store.getState().workspace;
        return !!ws && hasFeature(ws, "huddle-links");
      }),
    [live.api, live.store],
  );

  const [meetings, setMeetings] = useState<ReadonlyMap<string, Meeting>>(new Map());
  const [reminders, setReminders] = useState<readonly ReminderEntry[]>([]);
  // Event handlers decide against the reminders shown right now, not those of the last render.
  const shownRef = useRef(reminders);
  const showReminders = useCallback((next: readonly ReminderEntry[]) => {
    if (next.length === shownRef.current.length && next.every((e, i) => e === shownRef.current[i]))
      return;
    shownRef.current = next;
    setReminders(next);
  }, []);
  const [passed, setPassed] = useState<PassedEntry[]>(() => readPassed(workspaceId));
  const [clock, setClock] = useState(now);
  const clockRef = useRef(now);
  clockRef.current = now;

  useEffect(() => setPassed(readPassed(workspaceId)), [workspaceId]);

  const load = useCallback(() => {
    let dropped = false;
    api.list().then(
      (list) => {
        if (dropped) return;
        let next: ReadonlyMap<string, Meeting> = new Map();
        for (const m of list) next = upsertMeeting(next, m);
        setMeetings(next);
      },
      // A failed load keeps the list there was.
      () => {},
    );
    return () => {
      dropped = true;
    };
  }, [api]);

  useEffect(() => {
    if (!available) {
      setMeetings(new Map());
      showReminders([]);
      return;
    }
    if (connection === "online") return load();
  }, [available, connection, load, showReminders]);

  const upsert = useCallback(
    (meeting: Meeting) => setMeetings((old) => upsertMeeting(old, meeting)),
    [],
  );

  const huddlesRef = useRef(huddles);
  huddlesRef.current = huddles;

  const notify = useCallback(
    (title: string, body: string, roomId: string) =>
      live.notifier.deliver({
        kind: "needsYou",
        title,
        body,
        target: live.store.getState().conversations.has(roomId)
          ? { kind: "conversation", id: roomId }
          : null,
      }),
    [live],
  );

  useLiveEvents("accepted", (event: LiveEvent) => {
    if (!available) return;
    const data = event as unknown as Record<string, unknown>;
    if (event.type === "meeting.updated") {
      const update = data as unknown as MeetingUpdatedEvent;
      const meeting = update.meeting;
      if (!meeting?.id) return;
      upsert(meeting);
      if (isCancelled(meeting)) showReminders(dropReminders(shownRef.current, meeting.id));
      const body = changeBody(update, live.nameOf(meeting.hostId), clockRef.current());
      if (body) notify(meeting.title, body, meeting.roomId);
    } else if (event.type === "meeting.removed" && typeof data.meetingId === "string") {
      const id = data.meetingId;
      setMeetings((old) => {
        if (!old.has(id)) return old;
        const next = new Map(old);
        next.delete(id);
        return next;
      });
      showReminders(dropReminders(shownRef.current, id));
    } else if (event.type === "meeting.reminder") {
      const meeting = data.meeting as Meeting | undefined;
      if (!meeting?.id || !isReminderKind(data.kind)) return;
      upsert(meeting);
      const current = huddlesRef.current?.current;
      const user = {
        inItsHuddle: !!current && current.meetingId === meeting.id,
        rungForIt: !!huddlesRef.current?.ringing.some((r) => r.huddle.meetingId === meeting.id),
      };
      const occurrenceAt =
        typeof data.occurrenceAt === "string" ? data.occurrenceAt : meeting.startsAt;
      const outcome = applyReminder(
        shownRef.current,
        { meeting, kind: data.kind, occurrenceAt },
        user,
      );
      showReminders(outcome.entries);
      if (outcome.notify) notify(outcome.notify.title, outcome.notify.body, meeting.roomId);
    }
  });

  // Joining a meeting's huddle puts its reminders away.
  const currentMeetingId = huddles?.current?.meetingId ?? null;
  useEffect(() => {
    if (currentMeetingId) showReminders(dropReminders(reminders, currentMeetingId));
  }, [currentMeetingId, reminders, showReminders]);

  // Each reminder goes by itself after ten minutes.
  const expiries = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const timers = expiries.current;
    const keys = new Set(reminders.map((e) => e.key));
    for (const [key, timer] of timers) {
      if (keys.has(key)) continue;
      clearTimeout(timer);
      timers.delete(key);
    }
    for (const key of keys) {
      if (timers.has(key)) continue;
      const expire = () => {
        timers.delete(key);
        showReminders(shownRef.current.filter((e) => e.key !== key));
      };
      timers.set(key, setTimeout(expire, REMINDER_TTL_MS));
    }
  }, [reminders, showReminders]);
  useEffect(() => {
    const timers = expiries.current;
    return () => {
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    };
  }, []);

  // The ring of "start" reminders, started again whenever their set changes.
  const starts = startSet(reminders);
  const ring = useRef({ set: "", stop: null as (() => void) | null });
  const playRef = useRef(playRing);
  playRef.current = playRing;
  useEffect(() => {
    const before = ring.current.set;
    if (starts === before) return;
    // One record for the component's life, so the clean-up below stops the latest ring.
    const current = ring.current;
    current.stop?.();
    current.set = starts;
    current.stop = ringsAgain(before, starts, isQuiet())
      ? startRing(() => playRef.current())
      : null;
  }, [starts]);
  useEffect(() => {
    const current = ring.current;
    return () => current.stop?.();
  }, []);

  const dismiss = useCallback(
    (key: string) => showReminders(shownRef.current.filter((e) => e.key !== key)),
    [showReminders],
  );

  // The minute clock for the upcoming list and the sidebar count.
  useEffect(() => {
    const timer = setInterval(() => setClock(clockRef.current()), TICK_MS);
    return () => clearInterval(timer);
  }, []);

  // Record passed occurrences, then let go of the ones long over (fetching again for repeats).
  const latest = useRef({ meetings, passed, workspaceId, load });
  latest.current = { meetings, passed, workspaceId, load };
  useEffect(() => {
    if (!available) return;
    const pass = () => {
      const { meetings, passed, workspaceId, load } = latest.current;
      if (!workspaceId) return;
      const at = clockRef.current();
      const next = nextPassed(passed, meetings.values(), at);
      if (JSON.stringify(next) !== JSON.stringify(passed)) {
        setPassed(next);
        savePassed(workspaceId, next);
      }
      const stale = staleMeetings(meetings.values(), at);
      const action = staleAction(stale);
      if (action === "none") return;
      if (action === "reload") {
        load();
        return;
      }
      setMeetings((old) => {
        const next = new Map(old);
        for (const m of stale) next.delete(m.id);
        return next;
      });
    };
    pass();
    const timer = setInterval(pass, PASS_MS);
    return () => clearInterval(timer);
  }, [available, workspaceId]);

  const { scheduling, schedule, closeSchedule } = useScheduleTarget();

  const value = useMemo<MeetingsValue>(() => {
    const upcoming = available ? upcomingOf(meetings.values(), clock) : [];
    return {
      available,
      meetings,
      upcoming,
      reminders,
      passed,
      dismiss,
      upsert,
      schedule,
      scheduling: available ? scheduling : null,
      closeSchedule,
      laterToday: laterTodayCount(upcoming, clock),
      api,
    };
  }, [
    available,
    meetings,
    clock,
    reminders,
    passed,
    dismiss,
    upsert,
    schedule,
    scheduling,
    closeSchedule,
    api,
  ]);

  return <MeetingsContext.Provider value={value}>{children}</MeetingsContext.Provider>;
}
