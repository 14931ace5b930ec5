// The memory list: the warning band, search, "Show" and "Order", kind chips, the core
// memories with their meter, the rest, and what the viewer can't see.
import { useId, useMemo } from "react";
import { Icon, IconButton, Select } from "../../../ui";
import {
  MEMORY_KINDS,
  MEMORY_KIND_INFO,
  effectiveShow,
  filterMemories,
  kindCounts,
  type MemoryFilter,
  type MemoryOrder,
  type ShowFilter,
} from "../rules";
import type { MemoryKind } from "../types";
import { useMemory } from "./context";
import { MemoryRow } from "./MemoryRow";
import { RecalledList } from "./RecalledList";
import type { RowStates } from "./rowStates";
import {
  coreLine,
  emptyRecalled,
  hiddenNote,
  recalledHead,
  warningBand,
  type Namer,
} from "./phrases";

export interface ListState extends MemoryFilter {
  order: MemoryOrder;
}

export const EMPTY_LIST_STATE: ListState = {
  query: "",
  kind: null,
  show: "all",
  order: "recalled",
};

export interface ListTabProps {
  state: ListState;
  onChange(next: ListState): void;
  namer: Namer;
  now: Date;
  /** The memory flashing after "Show". */
  flashId: string | null;
  /** What is open or half done in the rows. */
  states: RowStates;
}

const PINNED_MAX = 15;

export function ListTab({ state, onChange, namer, now, flashId, states }: ListTabProps) {
  const { agent, live, numbers, viewerId, ownerName } = useMemory();
  const anyChangeable = live.some((m) => m.canChange);
  const show = effectiveShow(state.show, anyChangeable);
  const shown = useMemo(() => filterMemories(live, state, state.order, now), [live, state, now]);
  const counts = useMemo(() => kindCounts(live, state, now), [live, state, now]);
  const allCount = MEMORY_KINDS.reduce((sum, k) => sum + counts[k], 0);
  const core = shown.filter((m) => m.pinned);
  const rest = shown.filter((m) => !m.pinned);
  const band = warningBand(live, viewerId, ownerName);
  const hidden = hiddenNote(numbers?.hidden, namer);
  const filtered = !!state.query.trim() || !!state.kind || show !== "all";
  const pinned = numbers?.pinned ?? live.filter((m) => m.pinned).length;
  const max = numbers?.pinnedMax ?? PINNED_MAX;
  const set = (change: Partial<ListState>) => onChange({ ...state, ...change });
  const name = agent.displayName;
  const ids = useId();

  const showOptions = [
    { value: "all", label: "Everything" },
    { value: "learned", label: "Learned from conversations" },
    { value: "saved", label: `Saved by ${name}` },
    { value: "added", label: "Added by people" },
    ...(anyChangeable ? [{ value: "review", label: "Needs a check" }] : []),
    { value: "expired", label: "Expired" },
  ];

  return (
    <div className="pm-memlist">
      {band && (
        <div className="pm-memlist__band" role="note">
          <Icon name="triangle-alert" size={16} />
          <p>
            {band.text}{" "}
            <button type="button" className="pm-memlink" onClick={() => set({ show: "review" })}>
              {band.link}
            </button>
          </p>
        </div>
      )}

      <div className="pm-memlist__toolbar">
        <div className="pm-memlist__search">
          <Icon name="search" size={14} />
          <input
            type="search"
            className="pm-input"
            aria-label={`Search ${name}'s memories`}
            placeholder={`Search ${name}'s memories`}
            value={state.query}
            onChange={(e) => set({ query: e.target.value })}
          />
          {state.query && (
            <IconButton
              icon="x"
              size="sm"
              label="Clear search"
              onClick={() => set({ query: "" })}
            />
          )}
        </div>
        <label className="pm-memlist__choice">
          <span>Show</span>
          <Select
            aria-label="Show"
            options={showOptions}
            value={show}
            onChange={(e) => set({ show: e.target.value as ShowFilter })}
          />
        </label>
        <label className="pm-memlist__choice">
          <span>Order</span>
          <Select
            aria-label="Order"
            options={[
              { value: "recalled", label: "Most recalled" },
              { value: "newest", label: "Newest first" },
            ]}
            value={state.order}
            onChange={(e) => set({ order: e.target.value as MemoryOrder })}
          />
        </label>
      </div>

      <div className="pm-memchips" role="group" aria-label="Kinds">
        <button
          type="button"
          className="pm-memchip"
          aria-pressed={!state.kind}
          onClick={() => set({ kind: null })}
        >
          All <span className="pm-memchip__count">{allCount}</span>
        </button>
        {MEMORY_KINDS.map((k: MemoryKind) => (
          <button
            key={k}
            type="button"
            className="pm-memchip"
            aria-pressed={state.kind === k}
            onClick={() => set({ kind: state.kind === k ? null : k })}
          >
            {MEMORY_KIND_INFO[k].plural} <span className="pm-memchip__count">{counts[k]}</span>
          </button>
        ))}
      </div>

      <section className="pm-memgroup" aria-labelledby={`${ids}-core`}>
        <div className="pm-memgroup__head">
          <h4 id={`${ids}-core`}>Core</h4>
          <span
            className="pm-memmeter"
            role="meter"
            aria-label="Core memories"
            aria-valuemin={0}
            aria-valuemax={max}
            aria-valuenow={Math.min(pinned, max)}
          >
            {Array.from({ length: max }, (_, i) => (
              <span key={i} className="pm-memmeter__square" data-on={i < pinned || undefined} />
            ))}
          </span>
          <span className="pm-memgroup__note">{coreLine(pinned, max)}</span>
        </div>
        {core.length ? (
          <ul className="pm-memrows">
            {core.map((m) => (
              <MemoryRow
                key={m.id}
                memory={m}
                namer={namer}
                now={now}
                flash={flashId === m.id}
                states={states}
              />
            ))}
          </ul>
        ) : (
          <p className="pm-memempty">
            {filtered
              ? "No core memories match."
              : "Nothing pinned yet. Pin what every run should know."}
          </p>
        )}
      </section>

      <section className="pm-memgroup" aria-labelledby={`${ids}-rest`}>
        <div className="pm-memgroup__head">
          <h4 id={`${ids}-rest`}>Recalled when they match</h4>
          <span className="pm-memgroup__note">{recalledHead(rest.length)}</span>
        </div>
        {rest.length ? (
          <RecalledList memories={rest} namer={namer} now={now} flashId={flashId} states={states} />
        ) : (
          <p className="pm-memempty">{emptyRecalled(name, live.length > 0, state.query)}</p>
        )}
      </section>

      {hidden && <p className="pm-memlist__hidden">{hidden}</p>}
    </div>
  );
}
