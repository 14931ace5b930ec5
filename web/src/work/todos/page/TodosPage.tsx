// The To-dos page: counts, quick add, filters and the sections, long lists mounted near the view.
import { Fragment, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../../lib/api";
import { useWorkspace } from "../../../lib/live";
import type { PageProps } from "../../../shell/sidebarSlots";
import { Button, Icon, PaneHeader, Select, Skeleton, useToast } from "../../../ui";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../../ui/virtual";
import { NotifyBell } from "../parts/Bell";
import type { Priority, TodoRecord } from "../parts/model";
import { reorderTodos, useTodos } from "../store";
import {
  NO_FILTERS,
  applyFilters,
  buildSections,
  canDrag,
  filtersOn,
  headerCounts,
  headerText,
  labelChoices,
  reorderIds,
  showWelcome,
  type Filters,
  type Section,
  type SectionKey,
} from "./sections";
import { TodoRow } from "./TodoRow";
import "../parts/parts.css";
import "./page.css";

export const TITLE_MAX = 500;
const TICK_MS = 60_000;

type Line =
  | { kind: "head"; key: string; section: Section; folded: boolean }
  | { kind: "row"; key: string; section: Section; todo: TodoRecord };

function useMinuteClock(now?: () => Date): Date {
  const read = useCallback(() => (now ? now() : new Date()), [now]);
  const [clock, setClock] = useState(read);
  useEffect(() => {
    const id = setInterval(() => setClock(read()), TICK_MS);
    return () => clearInterval(id);
  }, [read]);
  return clock;
}

export interface TodosPageProps extends PageProps {
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

export function TodosPage({ compact, now: nowFn }: TodosPageProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const now = useMinuteClock(nowFn);
  const me = ws.me?.id ?? "";
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [folded, setFolded] = useState<ReadonlySet<SectionKey>>(() => new Set(["done"]));
  const list = store.list as readonly TodoRecord[];

  const sections = useMemo(
    () => buildSections(applyFilters(list, filters, me), me, now),
    [list, filters, me, now],
  );
  const counts = useMemo(() => headerCounts(list, me, now), [list, me, now]);
  const labels = useMemo(() => labelChoices(list), [list]);
  const filtered = filtersOn(filters);

  // One drop handler for the page's life, so rows keep equal props across changes.
  const latest = useRef({ sections, store, toast });
  latest.current = { sections, store, toast };
  const dropInUndated = useCallback(async (moved: string, target: string) => {
    const { sections, store, toast } = latest.current;
    const section = sections.find((s) => s.key === "noDate");
    const ids =
      section &&
      reorderIds(
        section.todos.map((t) => t.id),
        moved,
        target,
      );
    if (!ids) return;
    try {
      await reorderTodos(store, ids);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  }, []);

  const lines = useMemo(() => {
    const out: Line[] = [];
    for (const section of sections) {
      const isFolded = folded.has(section.key);
      out.push({ kind: "head", key: `head:${section.key}`, section, folded: isFolded });
      if (!isFolded)
        for (const todo of section.todos) out.push({ kind: "row", key: todo.id, section, todo });
    }
    return out;
  }, [sections, folded]);

  const scroller = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const heads = useMemo(() => lines.flatMap((l, i) => (l.kind === "head" ? [i] : [])), [lines]);
  const rowKey = useCallback((at: number) => lines[at]?.key ?? at, [lines]);
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list: listRef,
    estimate: (at) => (lines[at]?.kind === "head" ? 36 : 56),
    rowKey,
    heads,
  });

  const toggleFold = (key: SectionKey) =>
    setFolded((set) => {
      const next = new Set(set);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const welcome = store.ready && showWelcome(sections, filtered);
  return (
    <div className="td-page" data-compact={compact || undefined} ref={scroller}>
      <PaneHeader
        title="To-dos"
        subtitle={store.ready ? headerText(counts) : "Loading…"}
        actions={<NotifyBell />}
      />
      <QuickAdd />
      <FilterBar filters={filters} labels={labels} onChange={setFilters} />
      {!store.ready ? (
        <Skeleton label="Loading to-dos" />
      ) : welcome ? (
        <p className="td-page__empty">
          Nothing to do yet. Add one above, or use <strong>Add to-do</strong> on any message. Hand
          one to an agent and it reports back here.
        </p>
      ) : null}
      {store.ready && (
        <div className="td-page__list" ref={listRef} role="list" aria-label="To-dos">
          {virtual.rows.map((row) => {
            const line = lines[row.index]!;
            const attrs = rowAttrs(row.index, virtual.measure);
            return (
              <Fragment key={row.key}>
                {row.gap > 0 && (
                  <div className="td-page__gap" style={{ height: row.gap }} aria-hidden />
                )}
                {line.kind === "head" ? (
                  <div
                    {...attrs}
                    className="td-section"
                    role="listitem"
                    data-tone={line.section.warning ? "warning" : undefined}
                  >
                    <button
                      type="button"
                      className="td-section__head"
                      aria-expanded={!line.folded}
                      onClick={() => toggleFold(line.section.key)}
                    >
                      <Icon name={line.folded ? "chevron-right" : "chevron-down"} size={14} />
                      <h2 className="td-section__title">{line.section.title}</h2>
                      <span className="td-section__count">{line.section.todos.length}</span>
                    </button>
                  </div>
                ) : (
                  <TodoRow
                    attrs={attrs}
                    todo={line.todo}
                    now={now}
                    draggable={canDrag(line.todo, line.section.key, me)}
                    onDropBefore={line.section.key === "noDate" ? dropInUndated : null}
                  />
                )}
              </Fragment>
            );
          })}
          {virtual.after > 0 && (
            <div className="td-page__gap" style={{ height: virtual.after }} aria-hidden />
          )}
        </div>
      )}
    </div>
  );
}

// The same object for the same index and measure, so memoised rows see equal props.
const attrsCache = new WeakMap<object, Map<number, Record<string, unknown>>>();
function rowAttrs(index: number, measure: (el: Element | null) => void) {
  let byIndex = attrsCache.get(measure);
  if (!byIndex) attrsCache.set(measure, (byIndex = new Map()));
  let attrs = byIndex.get(index);
  if (!attrs) byIndex.set(index, (attrs = { [ROW_ATTRIBUTE]: index, ref: measure }));
  return attrs;
}

function QuickAdd() {
  const store = useTodos();
  const toast = useToast();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const add = async () => {
    const title = text.trim();
    if (!title || busy) return;
    setBusy(true);
    setText("");
    try {
      await store.create({ title });
    } catch (e) {
      // The typed text comes back so nothing is lost.
      setText((now) => now || title);
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <input
      className="td-quickadd pm-input"
      aria-label="Add a to-do"
      placeholder="Add a to-do, then press Enter"
      maxLength={TITLE_MAX}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          void add();
        }
      }}
    />
  );
}

const PRIORITIES = [
  { value: "all", label: "Any priority" },
  { value: "high", label: "High" },
  { value: "normal", label: "Normal" },
  { value: "low", label: "Low" },
];

function FilterBar({
  filters,
  labels,
  onChange,
}: {
  filters: Filters;
  labels: readonly string[];
  onChange(f: Filters): void;
}) {
  const flag = (key: "mine" | "byMe" | "agents", label: string) => (
    <button
      type="button"
      className="td-filter"
      aria-pressed={filters[key]}
      onClick={() => onChange({ ...filters, [key]: !filters[key] })}
    >
      {label}
    </button>
  );
  return (
    <div className="td-filters" role="group" aria-label="Filters">
      {flag("mine", "Assigned to me")}
      {flag("byMe", "Assigned by me")}
      {flag("agents", "With agents")}
      <Select
        aria-label="Priority"
        className="td-filters__priority"
        value={filters.priority}
        onChange={(e) => onChange({ ...filters, priority: e.target.value as "all" | Priority })}
        options={PRIORITIES}
      />
      {labels.map((label) => {
        const on = filters.labels.some((l) => l.toLowerCase() === label.toLowerCase());
        return (
          <button
            key={label}
            type="button"
            className="td-filter td-filter--label"
            aria-pressed={on}
            onClick={() =>
              onChange({
                ...filters,
                labels: on
                  ? filters.labels.filter((l) => l.toLowerCase() !== label.toLowerCase())
                  : [...filters.labels, label],
              })
            }
          >
            {label}
          </button>
        );
      })}
      {filtersOn(filters) && (
        <Button size="sm" variant="ghost" onClick={() => onChange(NO_FILTERS)}>
          Clear filters
        </Button>
      )}
    </div>
  );
}
