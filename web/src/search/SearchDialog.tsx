// The search dialog (Ctrl+K): rooms and conversations, people and agents from the store, and
// messages from the server, with keys to move, filter and open.
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { shortStamp } from "../lib/dates";
import {
  REMOVED_MEMBER,
  plainText,
  useWorkspace,
  type Conversation,
  type Member,
  type Message,
} from "../lib/live";
import { RoomTile } from "../rooms";
import { Avatar, Badge, Icon } from "../ui";
import { useMessageSearch } from "./messages";
import {
  FILTERS,
  keepInView,
  localGroups,
  markFirst,
  nextFilter,
  parseQuery,
  recentEntries,
  searchIndex,
  searchesMessages,
  snippet,
  type ConversationEntry,
  type MemberEntry,
  type SearchFilter,
} from "./model";
import { DEFAULT_METRICS, layOut, rowsWithin, type RowMetrics, type RowShape } from "./window";
import "./search.css";

export type SearchTarget =
  | { type: "conversation"; conversation: Conversation }
  | { type: "agent" | "person"; member: Member }
  | { type: "message"; message: Message };

export interface SearchDialogProps {
  initialQuery?: string;
  /** Limits the search to one conversation's messages. */
  roomId?: string | null;
  /** The recent conversation ids, latest first. */
  recentIds: readonly string[];
  onClose: () => void;
  onGo: (target: SearchTarget) => void;
}

type Row =
  | { key: string; kind: "tip"; text: string; hint: string }
  | { key: string; kind: "conversation"; entry: ConversationEntry }
  | { key: string; kind: "member"; entry: MemberEntry }
  | { key: string; kind: "message"; message: Message };

interface Section {
  title: string;
  rows: Row[];
}

/** Rows mounted beyond each edge of the view, so a short scroll shows no gap. */
const OVERSCAN_PX = 320;
/** The list's tallest, until it has been laid out. */
const ASSUMED_VIEW_PX = 560;

/** Rooms without a topic and members without a handle take one line. */
function shapeOf(row: Row): RowShape {
  return row.kind !== "tip" && row.kind !== "message" && !row.entry.subtitle ? "one" : "two";
}

const near = (a: number, b: number) => Math.abs(a - b) < 0.01;

const ACTION: Record<Row["kind"], string> = {
  tip: "Try",
  conversation: "Open",
  member: "Open",
  message: "Jump",
};

function Marked({ text, query }: { text: string; query: string }) {
  const marked = markFirst(text, query);
  if (!marked) return <>{text}</>;
  return (
    <>
      {marked.before}
      <mark className="pm-search__mark">{marked.match}</mark>
      {marked.after}
    </>
  );
}

export function SearchDialog({
  initialQuery = "",
  roomId = null,
  recentIds,
  onClose,
  onGo,
}: SearchDialogProps) {
  const ws = useWorkspace();
  const [query, setQuery] = useState(initialQuery);
  const [scopeId, setScopeId] = useState<string | null>(roomId);
  const [chosenFilter, setFilter] = useState<SearchFilter>(roomId ? "messages" : "all");
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const blockRef = useRef<HTMLDivElement>(null);
  const [metrics, setMetrics] = useState<RowMetrics>(DEFAULT_METRICS);
  const [view, setView] = useState({ top: 0, height: 0, blockTop: 0 });

  const { conversations, archived } = ws.state;
  const scope = scopeId ? (conversations.get(scopeId) ?? archived.get(scopeId)) : undefined;
  const scopeLabel = scope
    ? scope.kind === "room"
      ? `#${scope.name ?? ""}`
      : ws.conversationTitle(scope)
    : "";
  const scoped = !!scopeId;
  const parsed = useMemo(() => parseQuery(query), [query]);
  const filter: SearchFilter = scoped ? "messages" : chosenFilter;
  const viewerId = ws.me?.id ?? "";
  const index = searchIndex(ws.state, viewerId, ws.agents, ws.people);
  const groups = useMemo(
    () => localGroups(index, parsed, filter, scoped),
    [index, parsed, filter, scoped],
  );
  const messages = useMessageSearch(
    ws.api.search,
    query.trim(),
    scopeId,
    filter,
    searchesMessages(parsed, filter),
  );

  // The long groups: their rows are placed by the list and mounted only near the view.
  const long = useMemo(() => {
    const sections: Section[] = [];
    if (groups.conversations.length) {
      sections.push({
        title: "Rooms & conversations",
        rows: groups.conversations.map((entry) => ({
          key: `c:${entry.conversation.id}`,
          kind: "conversation",
          entry,
        })),
      });
    }
    if (groups.members.length) {
      sections.push({
        title: "People & agents",
        rows: groups.members.map((entry) => ({
          key: `m:${entry.member.id}`,
          kind: "member",
          entry,
        })),
      });
    }
    return { sections, rows: sections.flatMap((s) => s.rows) };
  }, [groups]);
  const layout = useMemo(
    () =>
      layOut(
        long.sections.map((s) => s.rows.map(shapeOf)),
        metrics,
      ),
    [long, metrics],
  );
  const recent = useMemo(() => recentEntries(index, recentIds), [index, recentIds]);

  const usableAgent = ws.agents.find((a) => ws.canUseAgent(a.id) && a.handle);
  // The short groups, shown in full after the long ones.
  const short = ((): Section[] => {
    const out: Section[] = [];
    if (!parsed.lower) {
      if (!scoped) {
        if (recent.length) {
          out.push({
            title: "Recent",
            rows: recent.map((entry) => ({
              key: `c:${entry.conversation.id}`,
              kind: "conversation",
              entry,
            })),
          });
        }
      }
      const tips: Row[] = [];
      if (ws.me?.handle) {
        tips.push({
          key: "tip:me",
          kind: "tip",
          text: `from:@${ws.me.handle}`,
          hint: "Only messages from one member",
        });
      }
      if (usableAgent) {
        tips.push({
          key: "tip:agent",
          kind: "tip",
          text: `from:@${usableAgent.handle}`,
          hint: "Everything an agent replied",
        });
      }
      if (tips.length) out.push({ title: "Try", rows: tips });
      return out;
    }
    if (messages.messages.length) {
      out.push({
        title: `Messages · ${messages.total}`,
        rows: messages.messages.map((message) => ({
          key: `msg:${message.id}`,
          kind: "message",
          message,
        })),
      });
    }
    return out;
  })();
  const shortRows = short.flatMap((s) => s.rows);
  const rows = shortRows.length ? [...long.rows, ...shortRows] : long.rows;

  // The selection starts over whenever the question changes.
  const questionKey = JSON.stringify([query, scopeId, filter]);
  const [selection, setSelection] = useState({ key: questionKey, at: 0 });
  const selected =
    selection.key === questionKey ? Math.min(selection.at, Math.max(0, rows.length - 1)) : 0;
  const select = (at: number) => setSelection({ key: questionKey, at });

  useLayoutEffect(() => {
    // At the end of what is there already (a question typed while the dialog loaded). Before
    // the browser takes another key: the field it was typed into has just gone.
    const input = inputRef.current;
    input?.focus();
    input?.setSelectionRange(input.value.length, input.value.length);
  }, []);

  // Where the list is scrolled to and how tall it is, for the rows to mount.
  const measureView = () => {
    const list = listRef.current;
    if (!list) return;
    const next = {
      top: list.scrollTop,
      height: list.clientHeight,
      blockTop: blockRef.current?.offsetTop ?? 0,
    };
    setView((v) =>
      near(v.top, next.top) && v.height === next.height && near(v.blockTop, next.blockTop)
        ? v
        : next,
    );
  };
  // Row heights follow the text size: measured from the rows shown, before the paint.
  useLayoutEffect(() => {
    const block = blockRef.current;
    if (block) {
      const height = (selector: string) =>
        block.querySelector(selector)?.getBoundingClientRect().height ?? 0;
      const seen = {
        heading: height(".pm-search__heading"),
        one: height(".pm-search__row--one"),
        two: height(".pm-search__row--two"),
      };
      setMetrics((m) => {
        const next = { ...m };
        for (const k of ["heading", "one", "two"] as const) {
          if (seen[k] > 0) next[k] = seen[k];
        }
        return near(next.heading, m.heading) && near(next.one, m.one) && near(next.two, m.two)
          ? m
          : next;
      });
    }
    measureView();
  }, [long, layout, rows.length]);
  useEffect(() => {
    window.addEventListener("resize", measureView);
    return () => window.removeEventListener("resize", measureView);
  });
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    let top: number;
    let height: number;
    if (selected < long.rows.length) {
      // It may not be mounted: its place comes from the layout.
      top = (blockRef.current?.offsetTop ?? 0) + layout.tops[selected]!;
      height = layout.heights[selected]!;
    } else {
      const row = list.querySelector<HTMLElement>(`[data-row="${selected}"]`);
      if (!row) return;
      top = row.offsetTop;
      height = row.offsetHeight;
    }
    const next = keepInView(top, height, list.scrollTop, list.clientHeight || ASSUMED_VIEW_PX);
    if (next === list.scrollTop) return;
    list.scrollTop = next;
    measureView();
  }, [selected, rows.length, long.rows.length, layout]);

  const choose = (row: Row | undefined) => {
    if (!row) return;
    if (row.kind === "tip") {
      setQuery(`${row.text} `);
      inputRef.current?.focus();
      return;
    }
    let target: SearchTarget;
    if (row.kind === "conversation") {
      target = { type: "conversation", conversation: row.entry.conversation };
    } else if (row.kind === "member") {
      target = { type: row.entry.kind, member: row.entry.member };
    } else {
      target = { type: "message", message: row.message };
    }
    onGo(target);
    onClose();
  };

  const showFilters = !!parsed.lower && !scoped;
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    switch (event.key) {
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        onClose();
        return;
      case "ArrowDown":
        event.preventDefault();
        select(Math.min(selected + 1, Math.max(0, rows.length - 1)));
        return;
      case "ArrowUp":
        event.preventDefault();
        select(Math.max(selected - 1, 0));
        return;
      case "Enter":
        if (event.target !== inputRef.current) return;
        event.preventDefault();
        choose(rows[selected]);
        return;
      case "Tab":
        if (!showFilters) return;
        event.preventDefault();
        setFilter((f) => nextFilter(f, event.shiftKey));
        return;
      case "Backspace":
        if (event.target === inputRef.current && query === "" && scopeId) {
          event.preventDefault();
          setScopeId(null);
        }
        return;
    }
  };

  const nothing = !!parsed.lower && rows.length === 0 && !messages.pending;
  const workspaceName = ws.state.workspace?.name ?? "";
  const option = (row: Row, at: number, shape?: RowShape, top?: number) => (
    <div
      key={row.key}
      role="option"
      aria-selected={at === selected}
      aria-posinset={at + 1}
      aria-setsize={rows.length}
      data-row={at}
      className={shape ? `pm-search__row pm-search__row--${shape}` : "pm-search__row"}
      style={top === undefined ? undefined : { top }}
      onPointerMove={() => at !== selected && select(at)}
      onClick={() => choose(row)}
    >
      <ResultBody row={row} query={parsed.text} />
      {at === selected && (
        <span className="pm-search__go">
          {ACTION[row.kind]} <kbd>↵</kbd>
        </span>
      )}
    </div>
  );
  // The long groups' rows near the view, and the selected one wherever it is.
  const [first, end] = rowsWithin(
    layout,
    view.top - view.blockTop - OVERSCAN_PX,
    view.top - view.blockTop + (view.height || ASSUMED_VIEW_PX) + OVERSCAN_PX,
  );
  let start = 0;
  const longGroups = long.sections.map((section, g) => {
    const from = start;
    start += section.rows.length;
    const shown: ReactNode[] = [];
    const place = (at: number) => {
      const row = section.rows[at - from]!;
      shown.push(option(row, at, shapeOf(row), layout.tops[at]));
    };
    const lo = Math.max(first, from);
    const hi = Math.min(end, start);
    // The selected row stays mounted, in its order, when scrolled away from.
    const away = selected >= from && selected < start && (selected < lo || selected >= hi);
    if (away && selected < lo) place(selected);
    for (let at = lo; at < hi; at++) place(at);
    if (away && selected >= hi) place(selected);
    return (
      <div key={section.title} role="group" aria-label={section.title}>
        <div className="pm-search__heading" style={{ top: layout.headings[g] }}>
          {section.title}
        </div>
        {shown}
      </div>
    );
  });
  let position = long.rows.length - 1;
  const dialog = (
    <div
      className="pm-search-scrim"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className="pm-search"
        role="dialog"
        aria-modal="true"
        aria-label={`Search ${workspaceName}`}
        onKeyDown={onKeyDown}
      >
        <div className="pm-search__field">
          <Icon name="search" size={16} />
          {scoped && (
            <button
              type="button"
              className="pm-search__scope"
              title="Search everywhere"
              onClick={() => {
                setScopeId(null);
                inputRef.current?.focus();
              }}
            >
              in {scopeLabel} ×
            </button>
          )}
          <input
            ref={inputRef}
            className="pm-search__input"
            value={query}
            placeholder={
              scoped
                ? `Search messages in ${scopeLabel}`
                : "Search messages, rooms, people and agents"
            }
            aria-label="Search"
            spellCheck={false}
            onChange={(event) => setQuery(event.target.value)}
          />
          {query && (
            <button
              type="button"
              className="pm-search__clear"
              onClick={() => {
                setQuery("");
                inputRef.current?.focus();
              }}
            >
              Clear
            </button>
          )}
          <kbd className="pm-search__esc">esc</kbd>
        </div>
        {showFilters && (
          <div className="pm-search__filters" role="tablist" aria-label="Filter">
            {FILTERS.map((f) => (
              <button
                key={f.id}
                type="button"
                role="tab"
                tabIndex={-1}
                aria-selected={filter === f.id}
                className="pm-search__filter"
                onClick={() => {
                  setFilter(f.id);
                  inputRef.current?.focus();
                }}
              >
                {f.label}
              </button>
            ))}
          </div>
        )}
        <div
          className="pm-search__results"
          ref={listRef}
          role="listbox"
          aria-label="Results"
          onScroll={measureView}
        >
          {longGroups.length > 0 && (
            <div className="pm-search__window" ref={blockRef} style={{ height: layout.height }}>
              {longGroups}
            </div>
          )}
          {short.map((section) => (
            <div key={section.title} role="group" aria-label={section.title}>
              <div className="pm-search__heading">{section.title}</div>
              {section.rows.map((row) => option(row, (position += 1)))}
            </div>
          ))}
          {nothing && (
            <div className="pm-search__empty">
              <p>Nothing matches “{query.trim()}”.</p>
              <p>
                Try fewer words, or <code>from:@name</code>. Search covers rooms and conversations
                you're in.
              </p>
            </div>
          )}
        </div>
        <footer className="pm-search__foot">
          <span>
            <kbd>↑</kbd> <kbd>↓</kbd> move
          </span>
          <span>
            <kbd>↵</kbd> open
          </span>
          <span>
            <kbd>Tab</kbd> filter
          </span>
          <span className="pm-search__note">Only searches what you can see</span>
        </footer>
      </div>
    </div>
  );
  return createPortal(dialog, document.body);
}

function ResultBody({ row, query }: { row: Row; query: string }): ReactNode {
  switch (row.kind) {
    case "tip":
      return (
        <>
          <span className="pm-search__icon">
            <Icon name="search" size={14} />
          </span>
          <span className="pm-search__text">
            <span className="pm-search__title">{row.text}</span>
            <span className="pm-search__sub">{row.hint}</span>
          </span>
        </>
      );
    case "conversation":
      return <ConversationResult entry={row.entry} query={query} />;
    case "member":
      return <MemberResult entry={row.entry} query={query} />;
    case "message":
      return <MessageResult message={row.message} query={query} />;
  }
}

function ConversationResult({ entry, query }: { entry: ConversationEntry; query: string }) {
  const c = entry.conversation;
  return (
    <>
      <span className="pm-search__icon">
        {c.kind === "room" ? (
          <RoomTile room={c} size={20} />
        ) : c.kind === "agent" ? (
          <Avatar kind="agent" name={entry.title} size={20} />
        ) : (
          <Icon name="message-square" size={16} />
        )}
      </span>
      <span className="pm-search__text">
        <span className="pm-search__title">
          <Marked text={entry.title} query={query} />
        </span>
        {entry.subtitle && (
          <span className="pm-search__sub">
            <Marked text={entry.subtitle} query={query} />
          </span>
        )}
      </span>
    </>
  );
}

function MemberResult({ entry, query }: { entry: MemberEntry; query: string }) {
  const m = entry.member;
  return (
    <>
      <span className="pm-search__icon">
        <Avatar
          kind={entry.kind === "agent" ? "agent" : "human"}
          name={m.displayName}
          handle={m.handle}
          photo={m.photoUrl}
          memberId={m.id}
          size={20}
        />
      </span>
      <span className="pm-search__text">
        <span className="pm-search__title">
          <Marked text={entry.title} query={query} />
          {entry.kind === "agent" && <Badge tone="agent" />}
        </span>
        <span className="pm-search__sub">
          <Marked text={entry.subtitle} query={query} />
        </span>
      </span>
    </>
  );
}

interface ResultAuthor {
  name: string;
  member: Member | undefined;
  agent: boolean;
}

/** The member who wrote it, else its former author, else its bot, else "Removed member". */
function resultAuthor(message: Message, memberOf: (id: string) => Member | undefined) {
  const member = message.authorMemberId ? memberOf(message.authorMemberId) : undefined;
  if (member) {
    return {
      name: member.displayName || member.handle || "Someone",
      member,
      agent: member.kind === "agent",
    } satisfies ResultAuthor;
  }
  const former = message.formerAuthor as
    { displayName?: string; handle?: string; kind?: string } | null | undefined;
  if (former) {
    const name = former.displayName || former.handle || "Former member";
    return { name, member: undefined, agent: former.kind === "agent" } satisfies ResultAuthor;
  }
  if (message.bot) {
    return { name: message.bot.name || "Relay", member: undefined, agent: false };
  }
  return { name: REMOVED_MEMBER, member: undefined, agent: false } satisfies ResultAuthor;
}

function MessageResult({ message, query }: { message: Message; query: string }) {
  const ws = useWorkspace();
  const { name, member, agent } = resultAuthor(message, ws.member);
  const c = ws.state.conversations.get(message.roomId) ?? ws.state.archived.get(message.roomId);
  const place = c ? (c.kind === "room" ? `#${c.name ?? ""}` : ws.conversationTitle(c)) : "";
  const meta = [
    `${place}${message.parentId ? `${place ? " · " : ""}in thread` : ""}`,
    shortStamp(message.createdAt),
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <>
      <span className="pm-search__icon">
        <Avatar
          kind={agent ? "agent" : "human"}
          name={name}
          handle={member?.handle}
          photo={member?.photoUrl}
          memberId={member?.id}
          size={20}
        />
      </span>
      <span className="pm-search__text">
        <span className="pm-search__title">
          {name}
          {agent && <Badge tone="agent" />}
          <span className="pm-search__meta">{meta}</span>
        </span>
        <span className="pm-search__snippet">
          <Marked text={snippet(plainText(message.body), query)} query={query} />
        </span>
      </span>
    </>
  );
}
