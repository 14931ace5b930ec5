// The search dialog (Ctrl+K): rooms and conversations, people and agents from the store, and
// messages from the server, with keys to move, filter and open.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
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

  const usableAgent = ws.agents.find((a) => ws.canUseAgent(a.id) && a.handle);
  const sections = ((): Section[] => {
    const out: Section[] = [];
    if (!parsed.lower) {
      if (!scoped) {
        const recent = recentEntries(index, recentIds);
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
    if (groups.conversations.length) {
      out.push({
        title: "Rooms & conversations",
        rows: groups.conversations.map((entry) => ({
          key: `c:${entry.conversation.id}`,
          kind: "conversation",
          entry,
        })),
      });
    }
    if (groups.members.length) {
      out.push({
        title: "People & agents",
        rows: groups.members.map((entry) => ({
          key: `m:${entry.member.id}`,
          kind: "member",
          entry,
        })),
      });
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
  const rows = sections.flatMap((s) => s.rows);

  // The selection starts over whenever the question changes.
  const questionKey = JSON.stringify([query, scopeId, filter]);
  const [selection, setSelection] = useState({ key: questionKey, at: 0 });
  const selected =
    selection.key === questionKey ? Math.min(selection.at, Math.max(0, rows.length - 1)) : 0;
  const select = (at: number) => setSelection({ key: questionKey, at });

  useEffect(() => {
    inputRef.current?.focus();
  }, []);
  useEffect(() => {
    const list = listRef.current;
    const row = list?.querySelector<HTMLElement>(`[data-row="${selected}"]`);
    if (!list || !row) return;
    list.scrollTop = keepInView(row.offsetTop, row.offsetHeight, list.scrollTop, list.clientHeight);
  }, [selected, rows.length]);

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
  let position = -1;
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
        <div className="pm-search__results" ref={listRef} role="listbox" aria-label="Results">
          {sections.map((section) => (
            <div key={section.title} role="group" aria-label={section.title}>
              <div className="pm-search__heading">{section.title}</div>
              {section.rows.map((row) => {
                position += 1;
                const at = position;
                return (
                  <div
                    key={row.key}
                    role="option"
                    aria-selected={at === selected}
                    data-row={at}
                    className="pm-search__row"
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
              })}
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
