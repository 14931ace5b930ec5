// The workspace's meetings for every view: the list kept current by the realtime events, the
// upcoming ones, and the record of occurrences that passed without a huddle.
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
import { hasFeature } from "../../lib/api/features";
import { useConnection, useLive, useLiveEvents, useLiveWorkspace } from "../../lib/live";
import type { LiveEvent } from "../../lib/live";
import { useToast } from "../../ui/Toast";
import { useHuddlesMaybe } from "../provider";
import { createMeetingsApi, type MeetingsApi } from "./client";
import { readPassed, savePassed, staleAction } from "./passed";
import { laterTodayCount, nextPassed, staleMeetings, upcomingOf, upsertMeeting } from "./rules";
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
  children?: ReactNode;
}

const systemNow = () => new Date();

export function MeetingsProvider({ now = systemNow, children }: MeetingsProviderProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const huddles = useHuddlesMaybe();
  const feature = useLive((s) => !!s.workspace && hasFeature(s.workspace, "scheduled-huddles"));
  const workspaceId = useLive((s) => s.workspace?.id);
  const available = !!huddles?.available && feature;
  const connection = useConnection().connection;
  const api = useMemo(() => createMeetingsApi(live.api), [live.api]);

  const [meetings, setMeetings] = useState<ReadonlyMap<string, Meeting>>(new Map());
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
      return;
    }
    if (connection === "online") return load();
  }, [available, connection, load]);

  const upsert = useCallback(
    (meeting: Meeting) => setMeetings((old) => upsertMeeting(old, meeting)),
    [],
  );

  useLiveEvents("accepted", (event: LiveEvent) => {
    if (!available) return;
    const data = event as unknown as Record<string, unknown>;
    if (event.type === "meeting.updated") {
      const meeting = (data as unknown as MeetingUpdatedEvent).meeting;
      if (meeting?.id) upsert(meeting);
    } else if (event.type === "meeting.removed" && typeof data.meetingId === "string") {
      const id = data.meetingId;
      setMeetings((old) => {
        if (!old.has(id)) return old;
        const next = new Map(old);
        next.delete(id);
        return next;
      });
    }
  });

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

  const schedule = useCallback((_target: ScheduleTarget) => toast(NO_SCHEDULING), [toast]);

  const value = useMemo<MeetingsValue>(() => {
    const upcoming = available ? upcomingOf(meetings.values(), clock) : [];
    return {
      available,
      meetings,
      upcoming,
      reminders: [],
      passed,
      dismiss: () => {},
      upsert,
      schedule,
      scheduling: null,
      closeSchedule: () => {},
      laterToday: laterTodayCount(upcoming, clock),
      api,
    };
  }, [available, meetings, clock, passed, upsert, schedule, api]);

  return <MeetingsContext.Provider value={value}>{children}</MeetingsContext.Provider>;
}
