// The suggestion list under the cursor's query: people and agents for "@", rooms for "#",
// emoji for ":". It reads the editor on each transaction and re-renders only when the query
// or the highlighted entry changes.
import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import {
  useCallback,
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
} from "react";
import {
  applyTone,
  displayCode,
  loadEmoji,
  loadedEmoji,
  readTone,
  recordUse,
  searchEmoji,
  subscribeEmojiList,
  useCustomEntries,
  EmojiGlyph,
  type EmojiEntry,
} from "../../emoji";
import type { RoomEntry } from "../../lib/live";
import { Avatar, Badge, Icon } from "../../ui";
import { insertMention, insertRoomRef } from "../editor";
import type { MentionMember, RoomMentionAllowance } from "../types";
import { findQuery, LOOK_BACK, type QueryKind } from "./query";
import { rankMembers, rankRooms, roomWord, SUGGESTION_LIMIT, type RoomWord } from "./rank";
import "./suggestions.css";

export interface SuggestionSources {
  members?: readonly MentionMember[];
  roomMention?: RoomMentionAllowance | null;
  rooms?: readonly RoomEntry[];
}

export interface Suggestions {
  open: boolean;
  element: ReactNode;
  /** True when the list used the key. */
  onKeyDown(event: KeyboardEvent | ReactKeyboardEvent): boolean;
}

interface Active {
  kind: QueryKind;
  query: string;
  from: number;
  to: number;
}

export type SuggestionItem =
  | { type: "room-word"; entry: RoomWord }
  | { type: "member"; member: MentionMember }
  | { type: "room"; room: RoomEntry }
  | { type: "emoji"; entry: EmojiEntry };

const NONE: readonly never[] = [];
const leafText = (node: PmNode) => (node.type.name === "hardBreak" ? "\n" : "\ufffc");

/** The query at the cursor: only with an empty selection outside code. */
export function queryAt(editor: Editor): Active | null {
  const { selection } = editor.state;
  if (!selection.empty) return null;
  const $from = selection.$from;
  if ($from.parent.type.spec.code) return null;
  if ($from.marks().some((mark) => mark.type.spec.code || mark.type.name === "code")) return null;
  const offset = $from.parentOffset;
  const before = $from.parent.textBetween(
    Math.max(0, offset - LOOK_BACK),
    offset,
    undefined,
    leafText,
  );
  const found = findQuery(before);
  if (!found) return null;
  return {
    kind: found.kind,
    query: found.query,
    from: $from.pos - before.length + found.index,
    to: $from.pos,
  };
}

const sameActive = (a: Active | null, b: Active | null) =>
  a === b ||
  (!!a && !!b && a.kind === b.kind && a.query === b.query && a.from === b.from && a.to === b.to);

/** The entries for a query, in the order shown. */
export function suggestionItems(
  active: { kind: QueryKind; query: string },
  sources: SuggestionSources,
  emoji: readonly EmojiEntry[],
): SuggestionItem[] {
  switch (active.kind) {
    case "mention": {
      const items: SuggestionItem[] = [];
      const word = roomWord(active.query, sources.roomMention);
      if (word) items.push({ type: "room-word", entry: word });
      for (const member of rankMembers(sources.members ?? NONE, active.query))
        items.push({ type: "member", member });
      return items;
    }
    case "room":
      return rankRooms(sources.rooms ?? NONE, active.query).map((room) => ({ type: "room", room }));
    case "emoji":
      return searchEmoji(emoji, active.query, SUGGESTION_LIMIT).map((entry) => ({
        type: "emoji",
        entry,
      }));
  }
}

const TITLES: Record<QueryKind, string> = {
  mention: "Mention someone",
  room: "Mention a room",
  emoji: "Emoji",
};

export function useSuggestions(editor: Editor | null, sources: SuggestionSources): Suggestions {
  const [active, setActive] = useState<Active | null>(null);
  const [highlight, setHighlight] = useState(0);
  const [hiddenAt, setHiddenAt] = useState<number | null>(null);
  const hiddenRef = useRef<number | null>(null);
  hiddenRef.current = hiddenAt;
  const listId = useId();

  useEffect(() => {
    if (!editor) return;
    const check = ({
      transaction,
    }: {
      transaction?: { docChanged: boolean; mapping: { map(pos: number): number } };
    }) => {
      if (transaction?.docChanged) {
        // Any edit starts from the first entry again; a hidden list stays hidden for its query.
        setHighlight(0);
        if (hiddenRef.current !== null) setHiddenAt(transaction.mapping.map(hiddenRef.current));
      }
      const next = queryAt(editor);
      setActive((prev) => (sameActive(prev, next) ? prev : next));
    };
    check({});
    editor.on("transaction", check);
    return () => {
      editor.off("transaction", check);
    };
  }, [editor]);

  const kind = active?.kind;
  const list = useSyncExternalStore(subscribeEmojiList, loadedEmoji, loadedEmoji);
  const custom = useCustomEntries();
  // The standard emoji load with the first emoji query.
  useEffect(() => {
    if (kind === "emoji" && !loadedEmoji()) loadEmoji().catch(() => {});
  }, [kind]);
  const emoji = useMemo(
    () => (kind === "emoji" ? [...custom, ...(list ?? [])] : []),
    [kind, custom, list],
  );

  const { members, roomMention, rooms } = sources;
  const items = useMemo(
    () => (active ? suggestionItems(active, { members, roomMention, rooms }, emoji) : []),
    [active, members, roomMention, rooms, emoji],
  );

  const open = !!active && active.from !== hiddenAt && items.length > 0;
  const index = items.length ? Math.min(highlight, items.length - 1) : 0;

  const pick = useCallback(
    (item: SuggestionItem) => {
      if (!editor || !active) return;
      const range = { from: active.from, to: active.to };
      switch (item.type) {
        case "room-word":
          insertMention(editor, range, { handle: item.entry.word, kind: "room" });
          break;
        case "member":
          insertMention(editor, range, {
            handle: item.member.handle,
            kind: item.member.kind,
            name: item.member.name,
          });
          break;
        case "room":
          insertRoomRef(editor, range, {
            id: item.room.id,
            name: item.room.name,
            private: item.room.private,
          });
          break;
        case "emoji": {
          const custom = item.entry.group === "custom";
          const text = custom ? item.entry.emoji : applyTone(item.entry, readTone());
          recordUse(text);
          editor
            .chain()
            .focus()
            .insertContentAt(range, custom ? `${text} ` : text)
            .run();
          break;
        }
      }
    },
    [editor, active],
  );

  const onKeyDown = useCallback(
    (event: KeyboardEvent | ReactKeyboardEvent) => {
      if (!open) return false;
      const native = "nativeEvent" in event ? event.nativeEvent : event;
      if (native.isComposing) return false;
      const count = items.length;
      switch (event.key) {
        case "ArrowDown":
          setHighlight((index + 1) % count);
          break;
        case "ArrowUp":
          setHighlight((index - 1 + count) % count);
          break;
        case "Enter":
        case "Tab":
          if (event.altKey || event.ctrlKey || event.metaKey) return false;
          pick(items[index]!);
          break;
        case "Escape":
          setHiddenAt(active!.from);
          break;
        default:
          return false;
      }
      event.preventDefault();
      return true;
    },
    [open, items, index, pick, active],
  );

  const element = open ? (
    <SuggestionList
      id={listId}
      kind={active!.kind}
      items={items}
      highlight={index}
      onHover={setHighlight}
      onPick={pick}
    />
  ) : null;

  return { open, element, onKeyDown };
}

interface ListProps {
  id: string;
  kind: QueryKind;
  items: readonly SuggestionItem[];
  highlight: number;
  onHover(index: number): void;
  onPick(item: SuggestionItem): void;
}

function SuggestionList({ id, kind, items, highlight, onHover, onPick }: ListProps) {
  const listRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const option = listRef.current?.querySelector<HTMLElement>("[aria-selected='true']");
    option?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  const rows: ReactNode[] = [];
  let group: string | null = null;
  items.forEach((item, i) => {
    const heading =
      item.type === "member"
        ? item.member.kind === "agent"
          ? "Agents"
          : "People"
        : item.type === "room"
          ? "Rooms"
          : null;
    if (heading && heading !== group) {
      rows.push(
        <div key={`group-${heading}`} className="pm-suggest__group" role="presentation">
          {heading}
        </div>,
      );
    }
    group = heading;
    rows.push(
      <div
        key={i}
        id={`${id}-${i}`}
        role="option"
        aria-selected={i === highlight}
        className={`pm-suggest__item${i === highlight ? " pm-suggest__item--active" : ""}`}
        // Keep the editor focused: the pick happens on mouse down.
        onMouseDown={(event) => {
          event.preventDefault();
          onPick(item);
        }}
        onMouseEnter={() => onHover(i)}
      >
        <ItemContent item={item} />
      </div>,
    );
  });

  return (
    <div className="pm-suggest" ref={listRef}>
      <div className="pm-suggest__title" id={`${id}-title`}>
        {TITLES[kind]}
      </div>
      <div className="pm-suggest__list" role="listbox" aria-labelledby={`${id}-title`}>
        {rows}
      </div>
      <div className="pm-suggest__footer" aria-hidden="true">
        <span>↑↓ move</span>
        <span>Enter or Tab pick</span>
        <span>Esc close</span>
      </div>
    </div>
  );
}

function ItemContent({ item }: { item: SuggestionItem }) {
  switch (item.type) {
    case "room-word":
      return (
        <>
          <span className="pm-suggest__icon" aria-hidden="true">
            <Icon name="users" />
          </span>
          <span className="pm-suggest__name">{item.entry.label}</span>
        </>
      );
    case "member": {
      const { member } = item;
      return (
        <>
          <Avatar
            name={member.name}
            handle={member.handle}
            kind={member.kind}
            memberId={member.id}
            offline={member.offline}
            size={22}
          />
          <span className="pm-suggest__name">{member.name}</span>
          {member.kind === "agent" && <Badge tone="agent">Agent</Badge>}
          <span className="pm-suggest__detail">@{member.handle}</span>
        </>
      );
    }
    case "room":
      return (
        <>
          <span className="pm-suggest__icon" aria-hidden="true">
            <Icon name={item.room.private ? "lock" : "hash"} />
          </span>
          <span className="pm-suggest__name">{item.room.name}</span>
          {!item.room.joined && <span className="pm-suggest__detail">not joined</span>}
        </>
      );
    case "emoji":
      return (
        <>
          <EmojiGlyph emoji={item.entry.emoji} className="pm-suggest__glyph" />
          <span className="pm-suggest__name">{displayCode(item.entry)}</span>
          {item.entry.group !== "custom" && (
            <span className="pm-suggest__detail">{item.entry.name}</span>
          )}
        </>
      );
  }
}
