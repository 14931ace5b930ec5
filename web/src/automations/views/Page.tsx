// The Automations page: every automation in the viewer's rooms, filtered and grouped by room,
// with the chosen one's detail beside the list (over it in the compact layout).
import { useEffect, useMemo, useState } from "react";
import { useWorkspace } from "../../lib/live";
import type { PageProps } from "../../shell/sidebarSlots";
import { Button, EmptyState, Icon, PaneHeader, Select, Spinner, Tabs, useToast } from "../../ui";
import { TRIAL_SAVED_TOAST } from "../editor";
import {
  LIST_FILTERS,
  filterAutomations,
  filterCounts,
  groupByRoom,
  headerText,
  roomOptions,
  type ListFilter,
  type RoomLookup,
} from "../list";
import { useAutomationsList } from "../useAutomations";
import type { Automation } from "../types";
import { AutomationDetail } from "./Detail";
import { AutomationEditor } from "./Editor";
import { onOpenTarget, takeOpenTarget, type OpenTarget } from "./openTarget";
import { RoomName } from "./parts";
import { useAgentExists } from "./needing";
import { AutomationRow } from "./Row";
import "./automations.css";

export function AutomationsPage({ compact }: PageProps) {
  const ws = useWorkspace();
  const list = useAutomationsList(null);
  const toast = useToast();
  const agentExists = useAgentExists();
  const [filter, setFilter] = useState<ListFilter>("all");
  const [roomId, setRoomId] = useState<string | null>(null);
  const [target, setTarget] = useState<OpenTarget | null>(takeOpenTarget);
  const [selectedId, setSelectedId] = useState<string | null>(target?.automationId ?? null);
  const [creating, setCreating] = useState(false);

  useEffect(
    () =>
      onOpenTarget(() => {
        const next = takeOpenTarget();
        if (!next) return;
        setTarget(next);
        if (next.automationId) setSelectedId(next.automationId);
      }),
    [],
  );

  const room: RoomLookup = useMemo(
    () => (id) => {
      const c = ws.state.conversations.get(id) ?? ws.state.archived.get(id);
      return c ? { id, name: c.name ?? "", private: !!c.private } : undefined;
    },
    [ws.state.conversations, ws.state.archived],
  );
  const ctx = { viewerId: ws.me?.id ?? null, agentExists };
  const all = list.automations;
  const counts = filterCounts(all, ctx);
  const shown = filterAutomations(all, filter, roomId, ctx);
  const groups = groupByRoom(shown, room);
  const selected = all.find((a) => a.id === selectedId) ?? null;

  const saved = (a: Automation, trial: unknown) => {
    setSelectedId(a.id);
    if (trial) toast(TRIAL_SAVED_TOAST);
  };
  const newButton = (
    <Button variant="primary" size="sm" icon="plus" onClick={() => setCreating(true)}>
      New automation
    </Button>
  );

  let content;
  if (list.error) {
    content = <EmptyState icon="circle-alert" text={list.error} />;
  } else if (!list.loaded) {
    content = <Spinner />;
  } else if (all.length === 0) {
    content = (
      <EmptyState
        icon="zap"
        text={
          <>
            <strong>Automations</strong> are saved work an agent does for a room: on a schedule,
            when a webhook is called, or whenever someone runs it. Make one here or from a
            room&apos;s details, or ask an agent to “turn this into an automation”.
          </>
        }
        action={newButton}
      />
    );
  } else {
    content = (
      <>
        <div className="pm-auto-filters">
          <Tabs
            aria-label="Show"
            value={filter}
            onChange={(id) => setFilter(id as ListFilter)}
            tabs={LIST_FILTERS.map((f) => ({
              id: f.id,
              label: (
                <span className="pm-auto-tab" data-gold={f.id === "attention" || undefined}>
                  {f.id === "attention" && <Icon name="triangle-alert" size={13} />}
                  {f.label}
                  {counts[f.id] > 0 && <span className="pm-auto-tab__count">{counts[f.id]}</span>}
                </span>
              ),
            }))}
          />
          <Select
            className="pm-auto-filters__room"
            aria-label="Room"
            options={roomOptions(all, room).map((o) => ({
              value: o.id ?? "",
              label: o.id ? `${o.private ? "🔒 " : "#"}${o.label}` : o.label,
            }))}
            value={roomId ?? ""}
            onChange={(e) => setRoomId(e.target.value || null)}
          />
        </div>
        {groups.length === 0 ? (
          <p className="pm-auto-hint">Nothing here.</p>
        ) : (
          groups.map((g) => (
            <section key={g.roomId} className="pm-auto-group" aria-label={g.name || "A room"}>
              <h3 className="pm-auto-group__name">
                <RoomName name={g.name || "A room"} isPrivate={g.private} />
              </h3>
              <ul className="pm-auto-rows">
                {g.automations.map((a) => (
                  <AutomationRow
                    key={a.id}
                    automation={a}
                    selected={a.id === selectedId}
                    onChoose={() => setSelectedId((now) => (now === a.id ? null : a.id))}
                  />
                ))}
              </ul>
            </section>
          ))
        )}
      </>
    );
  }

  const needing = counts.attention;
  return (
    <div className="pm-auto-page" data-compact={compact || undefined}>
      {/* Covered by the detail in a narrow window: out of reach of keys and pointers too. */}
      <div className="pm-auto-page__main" inert={(compact && !!selected) || undefined}>
        <PaneHeader
          glyph={<Icon name="zap" size={18} />}
          title="Automations"
          subtitle={list.loaded && !list.error ? headerText(all.length, needing) : undefined}
          actions={all.length > 0 ? newButton : undefined}
        />
        <div className="pm-auto-page__list">{content}</div>
      </div>
      {selected && (
        <div className="pm-auto-page__side" data-overlay={compact || undefined}>
          <AutomationDetail
            key={selected.id}
            automation={selected}
            focusRunId={target?.automationId === selected.id ? target.runId : null}
            onClose={() => setSelectedId(null)}
          />
        </div>
      )}
      {creating && <AutomationEditor onClose={() => setCreating(false)} onSaved={saved} />}
    </div>
  );
}
