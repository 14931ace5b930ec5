// Settings › Workspace › Audit and pause: owners' switch that holds every agent's new work, and
// the trail of who approved, shared, paused or took back what, 50 events a page.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/api";
import { nameList, sentenceDate } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { useAction } from "../../agents/useAction";
import { ExampleFigure, ExampleRow, SectionHead, SettingsGroup } from "../../settings";
import { Button, Toggle, useToast } from "../../ui";
import {
  AUDIT_PAGE,
  actionPhrase,
  actorName,
  auditDetail,
  mergePage,
  olderBefore,
  parseEvents,
  type AuditEvent,
  type PauseState,
} from "./trail";
import { Pending } from "../records/Pending";
import "../records/records.css";

const OWNER_LEAD =
  "Who approved, shared, paused or took back what, in the whole workspace. Never what anyone asked or what an agent read.";
const MEMBER_LEAD =
  "What you did, your requests, your agents' and your projects'. Never what anyone asked or what an agent read.";

const SAMPLE: readonly [string, string][] = [
  ["Rina Solberg approved Scout's request to run pnpm deploy", "Today, 10:42 AM · #launch"],
  ["Arlo Fenwick paused new starts in the workspace", "Yesterday, 6:15 PM"],
  ["Scout shared Q3 roadmap.pdf with a public link", "Nov 18 · ends in 7 days"],
];

interface TrailState {
  events: AuditEvent[];
  more: boolean;
  loading: boolean;
  error: string | null;
}

const FIRST: TrailState = { events: [], more: false, loading: true, error: null };

export function AuditPage() {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  const toast = useToast();
  const [trail, setTrail] = useState<TrailState>(FIRST);
  // Only the latest ask lands: a reload after pausing outruns an "Older" still on its way.
  const ticket = useRef(0);

  const load = useCallback(
    async (older: readonly AuditEvent[] | null) => {
      const mine = ++ticket.current;
      setTrail((t) => (older ? { ...t, loading: true } : { ...FIRST }));
      try {
        const before = older ? olderBefore(older) : null;
        const page = parseEvents(await ws.api.audit({ before, limit: AUDIT_PAGE }));
        if (mine !== ticket.current) return;
        setTrail({ ...mergePage(older ?? [], page), loading: false, error: null });
      } catch (e) {
        if (mine !== ticket.current) return;
        if (older) {
          toast(errorText(e), { tone: "danger" });
          setTrail((t) => ({ ...t, loading: false }));
        } else {
          setTrail({ ...FIRST, loading: false, error: errorText(e) });
        }
      }
    },
    [ws.api, toast],
  );

  useEffect(() => {
    void load(null);
  }, [load]);

  const lookup = (id: string) => ws.member(id);

  return (
    <div className="rec-page" data-records-page="audit">
      <SectionHead title="Audit and pause" sub={owner ? OWNER_LEAD : MEMBER_LEAD} />
      {owner && <PausePart onChanged={() => void load(null)} />}
      <SettingsGroup title="Audit trail">
        {trail.error || (trail.loading && trail.events.length === 0) ? (
          <Pending error={trail.error} />
        ) : trail.events.length === 0 ? (
          <ExampleFigure caption="Nothing recorded yet. This is what it looks like">
            {SAMPLE.map(([title, detail]) => (
              <ExampleRow key={title} icon="history" title={title} detail={detail} />
            ))}
          </ExampleFigure>
        ) : (
          <>
            <ol className="rec-trail" aria-label="Audit trail">
              {trail.events.map((event) => (
                <li key={event.id} className="rec-trail__row" data-audit-event={event.id}>
                  <span className="rec-trail__line">
                    <strong>{actorName(event, lookup)}</strong> {actionPhrase(event.action)}
                  </span>
                  <span className="rec-muted">{auditDetail(event, lookup)}</span>
                </li>
              ))}
            </ol>
            {trail.more && (
              <Button
                variant="secondary"
                size="sm"
                disabled={trail.loading}
                onClick={() => void load(trail.events)}
              >
                {trail.loading ? "Loading…" : "Older"}
              </Button>
            )}
          </>
        )}
      </SettingsGroup>
    </div>
  );
}

function PausePart({ onChanged }: { onChanged: () => void }) {
  const ws = useWorkspace();
  const action = useAction();
  const [pause, setPause] = useState<PauseState | null>(null);
  const [failed, setFailed] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    ws.api.pauseState<PauseState>().then(
      (state) => live && setPause(state),
      (e: unknown) => live && setFailed(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [ws.api]);

  const change = async (paused: boolean) => {
    const answer = await action.run(
      "pause",
      () => ws.api.pauseWorkspace<PauseState>({ paused }),
      paused ? "New starts are paused. Queued work waits." : "The workspace carries on",
    );
    if (!answer) return;
    setPause(answer);
    onChanged();
  };

  const since = pause?.workspacePausedAt ?? null;
  const agents = (pause?.pausedAgentIds ?? []).map((id) => ws.displayName(id));
  return (
    <SettingsGroup title="Pause the workspace">
      {pause ? (
        <>
          <Toggle
            label={since ? "New starts are paused" : "Pause new starts"}
            detail={
              since
                ? `Since ${sentenceDate(since, new Date(), { time: true })}. Requests wait until you resume; whatever was running finishes.`
                : "Every agent's new and queued work waits until you resume. Whatever is running finishes."
            }
            checked={!!since}
            disabled={action.busy === "pause"}
            onChange={(on) => void change(on)}
          />
          {agents.length > 0 && <p className="rec-muted">Paused agents: {nameList(agents)}</p>}
        </>
      ) : (
        <Pending error={failed} />
      )}
    </SettingsGroup>
  );
}
