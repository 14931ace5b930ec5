// The Huddles page: what is live, what is coming up, and the huddles that ended.
import { lazy, Suspense, useEffect, useMemo, useRef, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, PaneHeader, Skeleton, Tabs } from "../../ui";
import { useHuddlesMaybe, type HuddlesValue } from "../provider";
import { useMeetingsMaybe, type MeetingsValue } from "../meetings/MeetingsProvider";
import { upcomingOf } from "../meetings/rules";
import { huddleCounts } from "../meetings/people";
import { ComingUp } from "./ComingUp";
import { HistoryList } from "./HistoryList";
import { LiveNow } from "./LiveNow";
import { historyItems, pageSubtitle, type HistoryFilter } from "./logic";
import { useHistory } from "./useHistory";
import "./page.css";

const StartDialog = lazy(() => import("./StartDialog").then((m) => ({ default: m.StartDialog })));

const FILTERS: readonly { id: HistoryFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "scheduled", label: "Scheduled" },
  { id: "missed", label: "Missed" },
];

export interface HuddlesPageProps {
  /** A narrow pane: the rows stack. */
  compact?: boolean;
  /** The clock; tests pass their own. */
  now?: () => Date;
}

const systemNow = () => new Date();

export function HuddlesPage({ compact, now = systemNow }: HuddlesPageProps) {
  const huddles = useHuddlesMaybe();
  const meetings = useMeetingsMaybe();
  if (!huddles?.available || !meetings?.available) {
    return (
      <div className="hd-page" data-compact={compact || undefined}>
        <PaneHeader title="Huddles" />
        <p className="hd-page__off">
          Huddles are off in this workspace. An owner can turn them on in Settings.
        </p>
      </div>
    );
  }
  return <Page compact={compact} now={now} huddles={huddles} meetings={meetings} />;
}

interface PageProps {
  compact?: boolean;
  now: () => Date;
  huddles: HuddlesValue;
  meetings: MeetingsValue;
}

function Page({ compact, now, huddles, meetings }: PageProps) {
  const ws = useWorkspace();
  const viewerId = ws.me?.id ?? "";
  const history = useHistory(huddles.api, true);
  const [filter, setFilter] = useState<HistoryFilter>("all");
  const [starting, setStarting] = useState(false);
  const pane = useRef<HTMLDivElement>(null);

  // Live rows count their seconds; otherwise the minute is enough.
  const [clock, setClock] = useState(now);
  const ticking = huddles.live.size > 0;
  useEffect(() => {
    const timer = setInterval(() => setClock(now()), ticking ? 1000 : 60_000);
    return () => clearInterval(timer);
  }, [now, ticking]);

  const live = [...huddles.live.values()];
  const comingUp = useMemo(
    () =>
      upcomingOf(meetings.meetings.values(), clock, history.huddles).filter(
        (m) => !(m.huddleId && huddles.live.has(m.huddleId)),
      ),
    [meetings.meetings, clock, history.huddles, huddles.live],
  );
  const items = useMemo(
    () =>
      historyItems({
        huddles: history.huddles,
        passed: meetings.passed,
        filter,
        viewerId,
        more: !!history.nextBefore,
        liveMeeting: (id) => {
          const huddleId = meetings.meetings.get(id)?.huddleId;
          return !!huddleId && huddles.live.has(huddleId);
        },
      }),
    [
      history.huddles,
      history.nextBefore,
      meetings.passed,
      meetings.meetings,
      filter,
      viewerId,
      huddles.live,
    ],
  );
  const subtitle = pageSubtitle({
    live: live.length,
    comingUp: comingUp.length,
    history: history.huddles,
    viewerId,
    now: clock,
  });
  const inHuddle = !!huddles.current;

  return (
    <div className="hd-page" data-compact={compact || undefined} ref={pane}>
      <PaneHeader title="Huddles" subtitle={subtitle} />
      <section className="hd-page__start" aria-labelledby="hd-start">
        <div>
          <h2 className="hd-page__heading" id="hd-start">
            Start or schedule a huddle
          </h2>
          <p className="hd-page__hint">
            {inHuddle
              ? "You're in a huddle now. Schedule the next one."
              : huddles.supported
                ? "Start one now with anyone or in a room, or set a time and invite people."
                : "Join huddles from your phone on this computer, or set a time and invite people."}
          </p>
        </div>
        <div className="hd-page__actions">
          <Button variant="secondary" icon="calendar-plus" onClick={() => meetings.schedule({})}>
            Schedule
          </Button>
          <Button
            icon="headphones"
            disabled={!huddles.supported || inHuddle}
            onClick={() => setStarting(true)}
          >
            Start a huddle
          </Button>
        </div>
      </section>

      {live.length > 0 && <LiveNow huddles={live} now={clock} />}
      <ComingUp meetings={comingUp} now={clock} />

      <section className="hd-page__section" aria-labelledby="hd-history">
        <div className="hd-page__sectionhead">
          <h2 className="hd-page__heading" id="hd-history">
            History
          </h2>
          <Tabs
            tabs={FILTERS}
            value={filter}
            onChange={(id) => setFilter(id as HistoryFilter)}
            aria-label="Show"
          />
        </div>
        {history.error && (
          <p className="hd-page__error" role="alert">
            {history.error}
          </p>
        )}
        {history.loading ? (
          <Skeleton count={3} label="Loading huddles" />
        ) : (
          <HistoryList items={items} filter={filter} now={clock} scroller={pane} />
        )}
        {history.nextBefore && !history.loading && (
          <Button variant="ghost" disabled={history.loadingOlder} onClick={history.older}>
            {history.loadingOlder ? "Loading…" : "Show older"}
          </Button>
        )}
      </section>

      {starting && (
        <Suspense fallback={null}>
          <StartDialog
            counts={huddleCounts(history.huddles, viewerId)}
            onClose={() => setStarting(false)}
          />
        </Suspense>
      )}
    </div>
  );
}
