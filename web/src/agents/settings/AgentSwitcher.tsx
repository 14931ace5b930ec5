// The agent page's header button and the switcher under it: the viewer's agents by group,
// search or type-ahead, and the actions that make a new one.
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
} from "react";
import type { Member } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import type { SettingsTarget } from "../../settings";
import { Avatar, Icon, MENU_ITEMS, menuKeyDown, type IconName } from "../../ui";
import { isPrintableKey, useOutsidePress } from "../../ui/popup";
import { premadeJobs, type PremadeRegistry } from "../premade/registry";
import { useReporters } from "../premade/reporters/store";
import { lowerFirst } from "../runs/model";
import { agentFacts, STATE_LABELS, type AgentState } from "./agentState";
import {
  SEARCH_ABOVE,
  jobChip,
  matchRows,
  prefixMatch,
  rowLine,
  switcherGroups,
  typeAhead,
  type SwitcherRow,
  type TypedPrefix,
} from "./switcher";

export const STAND_IN_TAKEN = "You already have a stand-in: there's one per person.";

export interface AgentSwitcherProps {
  /** The agent shown. */
  agent: Member;
  /** The agents the viewer owns or can use. */
  agents: readonly Member[];
  onPick(agentId: string): void;
  /** Where the footer actions go: the wizard, the directory, a premade job's set-up. */
  onNavigate(target: SettingsTarget): void;
  /** The premade jobs offered; the app's own by default. */
  premade?: PremadeRegistry;
}

interface FooterAction {
  key: string;
  label: string;
  icon: IconName;
  target: SettingsTarget;
  title?: string;
  disabled?: boolean;
}

function StateDot({ state, off }: { state: AgentState; off?: boolean }) {
  const look = off || state === "offline" || state === "none" ? "off" : state;
  return <span className="pm-agent-dot" data-state={look} aria-hidden />;
}

export function AgentSwitcher({
  agent,
  agents,
  onPick,
  onNavigate,
  premade = premadeJobs,
}: AgentSwitcherProps) {
  const ws = useWorkspace();
  const reporters = useReporters();
  const jobs = useSyncExternalStore(premade.subscribe, premade.list, premade.list);
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const popRef = useRef<HTMLDivElement>(null);

  const close = useCallback((refocus: boolean) => {
    setOpen(false);
    if (refocus) buttonRef.current?.focus();
  }, []);
  const refs = useMemo(() => [buttonRef, popRef], []);
  const outside = useCallback(() => close(false), [close]);
  useOutsidePress(refs, open, outside);

  const facts = agentFacts(ws, agent);
  const rows: SwitcherRow[] = agents.map((a) => ({
    ...agentFacts(ws, a),
    switchedOff: reporters.get(a.id)?.enabled === false,
  }));

  const features = ws.capabilities.features ?? [];
  const hasStandIn = ws.agents.some(
    (a) => a.agent?.job === "stand_in" && !!ws.me && a.agent.ownerMemberId === ws.me.id,
  );
  const actions: FooterAction[] = [
    { key: "new", label: "New agent", icon: "plus", target: { tab: "agents", agentId: "new" } },
  ];
  if (features.includes("agent-configs")) {
    actions.push({
      key: "directory",
      label: "Agent directory",
      icon: "book-open",
      target: { tab: "agents", agentId: "directory" },
    });
  }
  const premadeActions: FooterAction[] = jobs.map((job) => {
    const taken = job.job === "stand_in" && hasStandIn;
    return {
      key: job.job,
      label: job.label,
      icon: job.icon,
      target: { tab: "agents", agentId: "new", premade: job.job },
      title: taken ? STAND_IN_TAKEN : `Set up a ${lowerFirst(job.label)}`,
      disabled: taken,
    };
  });

  return (
    <div className="pm-agent-switch">
      {/* The page's title: the agent's name, as the switcher's button. */}
      <h2 className="pm-agent-switch__title">
        <button
          ref={buttonRef}
          type="button"
          className="pm-agent-switch__button"
          title="Switch agent"
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
        >
          <span className="pm-agent-switch__avatar" aria-hidden>
            <Avatar
              kind="agent"
              size={36}
              name={agent.displayName}
              handle={agent.handle}
              memberId={agent.id}
              photo={agent.photoUrl}
              working={facts.state === "working"}
              offline={facts.state === "offline" || facts.state === "none"}
            />
          </span>
          <span className="pm-agent-switch__text">
            <span className="pm-agent-switch__name">{agent.displayName}</span>
            <span className="pm-agent-switch__state">
              <StateDot state={facts.state} />
              {STATE_LABELS[facts.state]}
              {facts.owner && ` · ${facts.owner}'s`}
            </span>
          </span>
          <Icon name="chevrons-up-down" size={16} className="pm-agent-switch__chevron" />
        </button>
      </h2>
      {open && (
        <SwitcherMenu
          popRef={popRef}
          rows={rows}
          currentId={agent.id}
          actions={actions}
          premadeActions={premadeActions}
          onPick={(id) => {
            close(true);
            if (id !== agent.id) onPick(id);
          }}
          onAction={(target) => {
            close(false);
            onNavigate(target);
          }}
          onClose={close}
        />
      )}
    </div>
  );
}

interface SwitcherMenuProps {
  popRef: React.RefObject<HTMLDivElement | null>;
  rows: SwitcherRow[];
  currentId: string;
  actions: FooterAction[];
  premadeActions: FooterAction[];
  onPick(agentId: string): void;
  onAction(target: SettingsTarget): void;
  onClose(refocus: boolean): void;
}

function SwitcherMenu({
  popRef,
  rows,
  currentId,
  actions,
  premadeActions,
  onPick,
  onAction,
  onClose,
}: SwitcherMenuProps) {
  const searchable = rows.length > SEARCH_ABOVE;
  const [query, setQuery] = useState("");
  const searchRef = useRef<HTMLInputElement>(null);
  const typed = useRef<TypedPrefix | null>(null);
  const groups = switcherGroups(searchable ? matchRows(rows, query) : rows);
  // The order the keys go through: the groups' rows as shown.
  const shown = groups.flatMap((g) => g.rows);

  useLayoutEffect(() => {
    const pop = popRef.current;
    if (!pop) return;
    if (searchRef.current) {
      searchRef.current.focus();
      return;
    }
    const first =
      pop.querySelector<HTMLElement>('[role="menuitemradio"][aria-checked="true"]') ??
      pop.querySelector<HTMLElement>(MENU_ITEMS);
    first?.focus();
  }, [popRef]);

  const focusRow = (index: number) => {
    const el = popRef.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]')[index];
    if (!el) return;
    el.focus();
    el.scrollIntoView?.({ block: "nearest" });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const inSearch = e.target === searchRef.current;
    if (inSearch && e.key === "Enter") {
      e.preventDefault();
      if (shown[0]) onPick(shown[0].id);
      return;
    }
    // Home and End move the caret in the search box.
    if (inSearch && (e.key === "Home" || e.key === "End")) return;
    if (isPrintableKey(e) && e.key !== " ") {
      if (searchable) {
        // Typing on a row goes on in the search box.
        if (!inSearch) searchRef.current?.focus();
        return;
      }
      typed.current = typeAhead(typed.current, e.key, Date.now());
      const at = prefixMatch(
        shown.map((r) => r.name),
        typed.current.text,
      );
      if (at >= 0) focusRow(at);
      e.preventDefault();
      return;
    }
    menuKeyDown(e, () => onClose(true), { tab: "close" });
    if (e.key === "ArrowDown" || e.key === "ArrowUp" || e.key === "Home" || e.key === "End") {
      (e.currentTarget.ownerDocument.activeElement as HTMLElement | null)?.scrollIntoView?.({
        block: "nearest",
      });
    }
  };

  return (
    <div
      ref={popRef}
      className="pm-agent-switcher"
      role="dialog"
      aria-label="Switch agent"
      data-own-escape=""
      onKeyDown={onKeyDown}
    >
      {searchable && (
        <div className="pm-agent-switcher__search">
          <Icon name="search" size={14} />
          <input
            ref={searchRef}
            type="search"
            className="pm-input"
            placeholder="Find an agent"
            aria-label="Find an agent"
            autoComplete="off"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </div>
      )}
      <div role="menu" aria-label="Agents" className="pm-agent-switcher__list">
        {groups.map((g) => (
          <div key={g.title} role="group" aria-label={g.title} className="pm-agent-switcher__group">
            <div className="pm-agent-switcher__title" aria-hidden>
              {g.title}
            </div>
            {g.rows.map((row) => (
              <AgentRow
                key={row.id}
                row={row}
                current={row.id === currentId}
                onPick={() => onPick(row.id)}
              />
            ))}
          </div>
        ))}
        {groups.length === 0 && (
          <p className="pm-agent-switcher__none">No agents match “{query.trim()}”.</p>
        )}
        <div role="separator" className="pm-agent-switcher__rule" />
        {actions.map((a) => (
          <ActionItem key={a.key} action={a} onAction={onAction} />
        ))}
        {premadeActions.length > 0 && (
          <div role="group" aria-label="Premade" className="pm-agent-switcher__group">
            <div className="pm-agent-switcher__title" aria-hidden>
              Premade
            </div>
            {premadeActions.map((a) => (
              <ActionItem key={a.key} action={a} onAction={onAction} />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

function AgentRow({
  row,
  current,
  onPick,
}: {
  row: SwitcherRow;
  current: boolean;
  onPick(): void;
}) {
  const chip = jobChip(row.job);
  return (
    <button
      type="button"
      role="menuitemradio"
      aria-checked={current}
      tabIndex={-1}
      className="pm-agent-switcher__row"
      onClick={onPick}
    >
      <span className="pm-agent-switcher__avatar" aria-hidden>
        <Avatar kind="agent" size={28} name={row.name} handle={row.handle} memberId={row.id} />
        <StateDot state={row.state} off={row.switchedOff && row.job === "status_reporter"} />
      </span>
      <span className="pm-agent-switcher__text">
        <span className="pm-agent-switcher__name">
          {row.name}
          {chip && <span className="pm-chip pm-agent-switcher__chip">{chip}</span>}
        </span>
        <span className="pm-agent-switcher__line">{rowLine(row)}</span>
      </span>
      {current && <Icon name="check" size={16} className="pm-agent-switcher__check" />}
    </button>
  );
}

function ActionItem({
  action,
  onAction,
}: {
  action: FooterAction;
  onAction(target: SettingsTarget): void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      className="pm-agent-switcher__action"
      title={action.title}
      disabled={action.disabled}
      onClick={() => onAction(action.target)}
    >
      <Icon name={action.icon} size={16} />
      {action.label}
    </button>
  );
}
