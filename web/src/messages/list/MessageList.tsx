// The message list of a conversation or a thread: day sections, grouping, the "New" divider
// and its pills, sticking to the bottom, older pages, jumping to a message and seen marks.
// Scroll anchoring is the list's own (`overflow-anchor: none`): WebKitGTK has none, and
// Chromium's would fight ours.
import {
  Fragment,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type MouseEvent,
  type ReactNode,
} from "react";
import { APPEARANCE_EVENT, readAppearance } from "../../lib/appearance";
import { errorText } from "../../lib/api/errors";
import {
  subscribeUnreadSnapshots,
  takeUnreadSnapshot,
  useLive,
  useLiveWorkspace,
  type Conversation,
  type UnreadSnapshot,
} from "../../lib/live";
import { ticketsFor } from "../../lib/live/lookups";
import { useMarkdownSurface } from "../../lib/markdown";
import { IconButton, useToast } from "../../ui";
import { ROW_ATTRIBUTE, useVirtualRows, type VirtualRow } from "../../ui/virtual";
import { MessageItem, RowStates, RowStatesProvider } from "../row";
import type { MessageRecord } from "../types";
import {
  NO_ARRIVALS,
  applyArrivals,
  countFrom,
  dividerShown,
  newAtEnd,
  newMessagesText,
  placeDivider,
  type ArrivalState,
} from "./divider";
import { ItemBuilder, type DayItem, type ListItem, type RowItem } from "./items";
import {
  BOUNDARY_SEEN_MS,
  BOUNDARY_TICK_MS,
  BOUNDARY_TOP_PX,
  FLASH_MS,
  JUMP_PAGES,
  JUMP_PX,
  PILL_GAP_PX,
  STICK_PX,
  centredTop,
  distanceFromEnd,
  firstVisibleIndex,
  keepDistanceFromEnd,
  keepRowStill,
  placement,
  shouldLoadOlder,
  type Placement,
  WHOLE_ROWS,
} from "./scroll";
import { SeenMarks } from "./seen";
import { ItemSizes, layoutOf, lookOf, sizeKey } from "./sizes";
import "./list.css";

export interface MessageListProps {
  conversationId: string;
  /** Undefined while loading. */
  messages: readonly MessageRecord[] | undefined;
  /** A room's main stream (true) or a thread (false). */
  inRoom: boolean;
  /** Shown above the first message. */
  header?: ReactNode;
  /** Shown when there are no messages. */
  empty?: ReactNode;
  /** The message to scroll to and flash. */
  flashId?: string | null;
  /** Changes to ask for the same jump again. */
  flashSeq?: number;
  onOpenThread?: (message: MessageRecord) => void;
  onShare?: (message: MessageRecord) => void;
  openThreadId?: string | null;
  /** A new key (another conversation or thread) recreates the list. */
  scrollKey: string;
  /** Messages that Activity counts as unread. */
  unreadIds?: ReadonlySet<string>;
  /** An unread row stayed in view long enough. */
  onSeen?: (id: string) => void;
  /** A thread's own place for the divider; the list then opens with it near the top. */
  boundaryId?: string | null;
  /** Every message is given: the list asks the store for no older pages. */
  whole?: boolean;
}

export function MessageList(props: MessageListProps) {
  return <ListBody key={props.scrollKey} {...props} />;
}

const subscribeAppearance = (fn: () => void) => {
  window.addEventListener(APPEARANCE_EVENT, fn);
  return () => window.removeEventListener(APPEARANCE_EVENT, fn);
};
const groupingOn = () => readAppearance().grouping;
const lookNow = () => lookOf(readAppearance());

const SKELETON_WIDTHS = [62, 44, 80, 36];

function ListSkeleton() {
  return (
    <div
      className="pm-msglist__skeleton"
      role="status"
      aria-busy="true"
      aria-label="Loading messages"
    >
      {SKELETON_WIDTHS.map((width) => (
        <div key={width} className="pm-msglist__skeleton-row">
          <span className="pm-skeleton__avatar pm-shimmer" />
          <span
            className={`pm-msglist__skeleton-bar pm-msglist__skeleton-bar--${width} pm-shimmer`}
          />
        </div>
      ))}
    </div>
  );
}

interface Indicators {
  jump: boolean;
  divider: Placement | null;
}

const EMPTY_IDS: ReadonlySet<string> = new Set();

/** At most this many rows are held for being in view (a view of rows a few pixels tall). */
const IN_VIEW_MAX = 200;

const NO_ITEMS: { items: readonly ListItem[]; heads: readonly number[] } = { items: [], heads: [] };

/** A row's index among the items, looked for from the end, where the rows asked for mostly are. */
function itemIndex(items: readonly ListItem[], id: string | null | undefined): number {
  if (!id) return -1;
  for (let i = items.length - 1; i >= 0; i--) {
    const item = items[i]!;
    if (item.kind === "row" && item.message.id === id) return i;
  }
  return -1;
}

/** Space held for rows not mounted, so the list scrolls as if whole. */
function Gap({ height }: { height: number }) {
  return height > 0 ? <div className="pm-msglist__gap" style={{ height }} aria-hidden /> : null;
}

/** Fields that change as messages are counted and read, and pins made; no row reads them. */
const COUNTS = new Set(["unread", "mentions", "lastReadAt", "pinCount"]);

/**
 * The same conversation for the rows while only its counts change: a new record with every
 * message read at once would otherwise draw every row of the list again.
 */
function sameForRows(a: Conversation | undefined, b: Conversation | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) if (!COUNTS.has(key) && !Object.is(a[key], b[key])) return false;
  return true;
}

function ListBody({
  conversationId,
  messages,
  inRoom,
  header,
  empty,
  flashId,
  flashSeq,
  onOpenThread,
  onShare,
  openThreadId,
  unreadIds = EMPTY_IDS,
  onSeen,
  boundaryId,
  whole = false,
}: MessageListProps) {
  const live = useLiveWorkspace();
  const { page } = live;
  const myId = live.viewer.memberId;
  const toast = useToast();
  const stored = useLive((s) => s.complete.get(conversationId) === true);
  const complete = whole || stored;
  const conversation = useLive(
    (s) => s.conversations.get(conversationId) ?? s.archived.get(conversationId),
    sameForRows,
  );
  const runs = useLive((s) => (inRoom ? s.runs : null));
  const grouping = useSyncExternalStore(subscribeAppearance, groupingOn);
  const surface = useMarkdownSurface();

  const [arrivals, setArrivals] = useState<ArrivalState>(NO_ARRIVALS);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [flashing, setFlashing] = useState<string | null>(null);
  const [indicators, setIndicators] = useState<Indicators>({ jump: false, divider: null });
  // Rows mounted wherever the view is: one a jump is to land on, and the one holding focus
  // (scrolling it out would drop the focus).
  const [wanted, setWanted] = useState<string | null>(null);
  const [focusedId, setFocusedId] = useState<string | null>(null);

  const scrollerRef = useRef<HTMLDivElement>(null);
  const dividerRef = useRef<HTMLDivElement>(null);
  const rowEls = useRef(new Map<string, HTMLElement>());
  const arrivalsRef = useRef(arrivals);
  arrivalsRef.current = arrivals;
  const messagesRef = useRef(messages);
  messagesRef.current = messages;
  const completeRef = useRef(complete);
  completeRef.current = complete;

  // Per mount: sticking, what the view last looked like, loading and jumping.
  const stick = useRef(true);
  const anchor = useRef<{ el: HTMLElement; top: number } | null>(null);
  /** The last row in view when the list last looked. */
  const lastInView = useRef<string | null>(null);
  /** Where the list itself last put the view. */
  const ownTop = useRef<number | null>(null);
  /** Where the view was when the list last looked: at a render, a resize or a scroll event. */
  const seenTop = useRef<number | null>(null);
  const holdAnchor = useRef(false);
  const lastHeight = useRef(0);
  const lastFirstId = useRef<string | null | undefined>(undefined);
  const placed = useRef(false);
  const loading = useRef(false);
  const stalled = useRef(false);
  const jump = useRef<{ id: string; tries: number } | null>(null);
  const lastSeen = useRef<{ id: string; createdAt: string } | null | undefined>(undefined);
  const atEnd = useRef<boolean | null>(null);
  const snapshot = useRef<{ taken: boolean; value?: UnreadSnapshot; placed: boolean }>({
    taken: false,
    placed: false,
  });

  const shownDivider = dividerShown(arrivals);

  const runsOn = useCallback((id: string) => (runs ? ticketsFor(runs, id) : []), [runs]);
  const [builder] = useState(() => new ItemBuilder());
  const [rowStates] = useState(() => new RowStates());
  const [sizes] = useState(() => new ItemSizes());
  const look = useSyncExternalStore(subscribeAppearance, lookNow);
  const { items, heads } = useMemo(
    () =>
      messages
        ? builder.build(messages, { enabled: grouping, inRoom, runsOn, dividerId: shownDivider })
        : NO_ITEMS,
    [builder, messages, grouping, inRoom, runsOn, shownDivider],
  );
  const itemsRef = useRef(items);
  itemsRef.current = items;

  // The rows in view when the list last looked stay mounted too: a render with rows new above
  // them places the rows by where the view was, which would unmount the ones it holds still.
  const viewFrom = anchor.current?.el.dataset.messageId ?? null;
  const viewTo = lastInView.current;
  const keep = useMemo(() => {
    // A short list is mounted whole.
    if ((messages?.length ?? 0) <= WHOLE_ROWS) return items.map((_, i) => i);
    // The divider's row, so that its pill can tell where it is.
    const ids = new Set([shownDivider, wanted, flashing, focusedId]);
    const kept = [...ids].map((id) => itemIndex(items, id)).filter((i) => i >= 0);
    const from = itemIndex(items, viewFrom);
    const to = Math.max(from, itemIndex(items, viewTo));
    if (from >= 0) for (let i = from; i <= Math.min(to, from + IN_VIEW_MAX); i++) kept.push(i);
    return kept;
  }, [items, messages, shownDivider, wanted, flashing, focusedId, viewFrom, viewTo]);
  const estimate = useCallback((index: number) => sizes.sizeOf(items[index]!), [sizes, items]);
  const rowKey = useCallback((index: number) => sizeKey(items[index]!), [items]);
  const measured = useCallback(
    (index: number, size: number) => {
      const item = items[index];
      if (item) sizes.measured(item, size);
    },
    [sizes, items],
  );
  const itemsEl = useRef<HTMLDivElement>(null);
  const virtual = useVirtualRows({
    count: items.length,
    scroller: scrollerRef,
    list: itemsEl,
    estimate,
    rowKey,
    keep,
    heads,
    // The list holds its own place when rows above the view change height.
    adjustOnResize: false,
    margins: true,
    measured,
  });
  const measure = virtual.measure;

  /** A stable ref for every row: the map of id to element. */
  const rowRef = useCallback(
    (el: HTMLElement | null) => {
      if (!el) return;
      const id = el.dataset.messageId ?? "";
      rowEls.current.set(id, el);
      measure(el);
      return () => {
        if (rowEls.current.get(id) === el) rowEls.current.delete(id);
        measure(null);
      };
    },
    [measure],
  );
  const contentRef = useRef<HTMLDivElement>(null);

  const loadOlder = useCallback(() => {
    if (loading.current) return;
    loading.current = true;
    setLoadingOlder(true);
    const before = messagesRef.current?.[0]?.id;
    live
      .loadOlder(conversationId)
      .then(
        () => {
          // A page that adds nothing starts no further load by itself.
          if (messagesRef.current?.[0]?.id === before) stalled.current = true;
        },
        (error: unknown) => {
          stalled.current = true;
          toast(errorText(error), { tone: "danger" });
        },
      )
      .finally(() => {
        loading.current = false;
        setLoadingOlder(false);
      });
  }, [live, conversationId, toast]);

  /** An element's top within the list's content, whichever box its offsets count from. */
  const topIn = (el: HTMLElement) => {
    const content = contentRef.current;
    let top = 0;
    for (let at: Element | null = el; at && at !== content; at = (at as HTMLElement).offsetParent)
      top += (at as HTMLElement).offsetTop;
    return top;
  };

  /** The first row in view, among the mounted ones (they are in content order). */
  const recordAnchor = (el: HTMLElement) => {
    const rows: HTMLElement[] = [];
    // Children only: a search of the whole content would visit every element of every row.
    for (const section of itemsEl.current?.children ?? []) {
      for (const child of section.children) {
        if (child.classList.contains("pm-msglist__row")) rows.push(child as HTMLElement);
      }
    }
    const bottomOf = (i: number) => topIn(rows[i]!) + rows[i]!.offsetHeight;
    const index = firstVisibleIndex(rows.length, bottomOf, el.scrollTop);
    const row = index >= 0 ? rows[index] : undefined;
    anchor.current = row ? { el: row, top: topIn(row) } : null;
    const end = firstVisibleIndex(rows.length, bottomOf, el.scrollTop + el.clientHeight);
    lastInView.current = (end >= 0 ? rows[end] : rows[rows.length - 1])?.dataset.messageId ?? null;
  };

  /** Jump button, divider placement, the end for the live store, and older rows or pages. */
  const review = (el: HTMLElement) => {
    const distance = distanceFromEnd(el);
    const end = distance <= STICK_PX;
    if (inRoom && atEnd.current !== end) {
      atEnd.current = end;
      live.noteAtEnd(conversationId, end);
    }
    if (end && arrivalsRef.current.pending.size > 0) {
      setArrivals((s) => ({ ...s, pending: new Set() }));
    }
    const divider = dividerRef.current;
    const next: Indicators = {
      jump: distance > JUMP_PX,
      divider: divider ? placement(topIn(divider), divider.offsetHeight, el) : null,
    };
    setIndicators((now) => (now.jump === next.jump && now.divider === next.divider ? now : next));
    const check = {
      inRoom,
      scrollTop: el.scrollTop,
      complete: completeRef.current,
      loading: loading.current,
      stalled: stalled.current,
    };
    if (shouldLoadOlder(check)) loadOlder();
  };

  const tryJump = (el: HTMLElement): boolean => {
    const target = jump.current;
    if (!target) return false;
    const row = rowEls.current.get(target.id);
    if (row) {
      jump.current = null;
      el.scrollTop = centredTop(topIn(row), row.offsetHeight, el.clientHeight);
      setFlashing(target.id);
      setWanted(null);
      return true;
    }
    if (itemIndex(itemsRef.current, target.id) >= 0) {
      // Loaded but not mounted: mounted by the next render, which centres it.
      setWanted(target.id);
      return false;
    }
    if (!inRoom || completeRef.current || target.tries >= JUMP_PAGES) {
      jump.current = null;
    } else if (!loading.current) {
      target.tries += 1;
      loadOlder();
    }
    return false;
  };

  /** After each render and resize: put the view where it belongs, then look around. */
  const adjust = () => {
    const el = scrollerRef.current;
    const list = messagesRef.current;
    if (!el || !list) return;
    // Heights measured for another width, theme or font are all out of date.
    if (sizes.layoutIs(layoutOf(el.clientWidth, look))) virtual.remeasure();
    // Moved since the list last looked, with the scroll event still to come (it comes with the
    // next frame): the user's or a script's move, judged now, or sticking would undo it.
    const moved = seenTop.current !== null && el.scrollTop !== seenTop.current;
    if (moved) takeMove(el);
    const first = list[0]?.id ?? null;
    const previousFirst = lastFirstId.current;
    const prepended =
      previousFirst != null &&
      first !== previousFirst &&
      list.findIndex((m) => m.id === previousFirst) > 0;
    let done = tryJump(el);
    const divider = dividerRef.current;
    // A thread's boundary waits for the render that draws its divider.
    const waitForDivider = !!boundaryId && !divider && list.some((m) => m.id === boundaryId);
    if (!placed.current && !waitForDivider) {
      placed.current = true;
      if (!done && boundaryId && divider) el.scrollTop = topIn(divider) - BOUNDARY_TOP_PX;
      else if (!done) el.scrollTop = el.scrollHeight;
      done = true;
    }
    if (!done) {
      if (prepended && !moved && anchor.current?.el.isConnected) {
        // The row in view when the list last looked, rather than the distance from the end:
        // a row below that grew since (its resize told only with the next frame) would move it.
        el.scrollTop = keepRowStill(el.scrollTop, anchor.current.top, topIn(anchor.current.el));
      } else if (prepended) {
        el.scrollTop = keepDistanceFromEnd(el.scrollTop, lastHeight.current, el.scrollHeight);
      } else if (stick.current) {
        el.scrollTop = el.scrollHeight;
      } else if (anchor.current?.el.isConnected) {
        el.scrollTop = keepRowStill(el.scrollTop, anchor.current.top, topIn(anchor.current.el));
      }
    }
    lastHeight.current = el.scrollHeight;
    lastFirstId.current = first;
    stick.current = distanceFromEnd(el) <= STICK_PX;
    // After rows went in above, the row that was in view stays the one to hold still until the
    // user scrolls: the new rows are drawn later, at their real size rather than the estimate,
    // and a row taken from the view before then could be one of theirs.
    if (prepended) holdAnchor.current = true;
    else if (done || stick.current) holdAnchor.current = false;
    const held = holdAnchor.current && anchor.current?.el.isConnected ? anchor.current.el : null;
    if (held) anchor.current = { el: held, top: topIn(held) };
    else recordAnchor(el);
    review(el);
    ownTop.current = el.scrollTop;
    seenTop.current = el.scrollTop;
    // The rows to mount follow the view now, not with its scroll event a frame later.
    virtual.sync();
  };
  const adjustRef = useRef(adjust);
  adjustRef.current = adjust;

  /** The divider from the snapshot, once both it and the messages are there. */
  const placeFromSnapshot = () => {
    const s = snapshot.current;
    const list = messagesRef.current;
    if (!s.taken || s.placed || !list) return;
    s.placed = true;
    const boundary = placeDivider(list, myId, s.value);
    if (boundary) setArrivals((a) => ({ ...a, boundary, seenLongEnough: false }));
  };
  const placeFromSnapshotRef = useRef(placeFromSnapshot);
  placeFromSnapshotRef.current = placeFromSnapshot;

  // The unread snapshot: taken when it appears, once per mount. Later ones while this list is
  // open are taken too, so that none is left behind for a later visit.
  useLayoutEffect(() => {
    const take = () => {
      const value = takeUnreadSnapshot(conversationId);
      if (!value || snapshot.current.taken) return;
      snapshot.current = { taken: true, value, placed: false };
      placeFromSnapshotRef.current();
    };
    take();
    return subscribeUnreadSnapshots(take);
  }, [conversationId]);

  // Live arrivals at the end, and the snapshot waiting for the first messages.
  useLayoutEffect(() => {
    if (!messages) return;
    const last = messages[messages.length - 1];
    const seen = lastSeen.current;
    lastSeen.current = last ? { id: last.id, createdAt: last.createdAt } : null;
    if (seen === undefined) {
      // The first messages: a thread's own boundary, else the snapshot's.
      if (boundaryId && messages.some((m) => m.id === boundaryId)) {
        setArrivals((a) => ({ ...a, boundary: { id: boundaryId, more: false } }));
      } else {
        placeFromSnapshotRef.current();
      }
      return;
    }
    const fresh = seen === null ? [...messages] : newAtEnd(messages, seen);
    if (fresh.length === 0) return;
    const result = applyArrivals(arrivalsRef.current, fresh, myId, stick.current);
    if (result.stick) stick.current = true;
    arrivalsRef.current = result.state;
    setArrivals(result.state);
  }, [messages, myId, boundaryId]);

  // A jump asked for (again).
  useLayoutEffect(() => {
    if (flashId) jump.current = { id: flashId, tries: 0 };
  }, [flashId, flashSeq]);
  useEffect(() => {
    if (!flashing) return;
    const timer = page.setTimeout(() => setFlashing(null), FLASH_MS);
    return () => page.clearTimeout(timer);
  }, [flashing, page]);

  // After every render: the view's place, then the look-around. No dependencies on purpose.
  useLayoutEffect(() => adjustRef.current());

  // The view or its content resizes (a row grows above the view, a picture loads, a row comes
  // into view and is laid out for the first time): keep pinned or anchored. Any row's change
  // of height is one of the content's, so the content alone is watched.
  const hasList = messages !== undefined;
  useLayoutEffect(() => {
    if (!hasList || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => adjustRef.current());
    if (scrollerRef.current) observer.observe(scrollerRef.current);
    if (contentRef.current) observer.observe(contentRef.current);
    return () => observer.disconnect();
  }, [hasList]);

  // The live store hears that the user left the end of this conversation when the list goes.
  useEffect(
    () => () => {
      if (inRoom && atEnd.current) live.noteAtEnd(conversationId, false);
    },
    [live, conversationId, inRoom],
  );

  // The divider's time on screen: after BOUNDARY_SEEN_MS of focused, visible time with nothing
  // pending below, the next arrival may move it.
  const seenLongEnough = arrivals.seenLongEnough;
  useEffect(() => {
    if (!shownDivider || seenLongEnough) return;
    let elapsed = 0;
    const timer = page.setInterval(() => {
      const el = scrollerRef.current;
      const divider = dividerRef.current;
      if (!el || !divider || !page.focused() || !page.visible()) return;
      if (arrivalsRef.current.pending.size > 0) return;
      if (placement(topIn(divider), divider.offsetHeight, el) !== "on") return;
      elapsed += BOUNDARY_TICK_MS;
      if (elapsed < BOUNDARY_SEEN_MS) return;
      setArrivals((s) => (s.boundary?.id === shownDivider ? { ...s, seenLongEnough: true } : s));
    }, BOUNDARY_TICK_MS);
    return () => page.clearInterval(timer);
  }, [shownDivider, seenLongEnough, page]);

  // Seen marks for Activity.
  const onSeenRef = useRef(onSeen);
  onSeenRef.current = onSeen;
  const [seenMarks] = useState(
    () =>
      new SeenMarks(
        page,
        () => scrollerRef.current,
        (id) => onSeenRef.current?.(id),
      ),
  );
  useEffect(() => () => seenMarks.dispose(), [seenMarks]);
  // Again as rows mount and unmount with the view.
  const mountedRows = virtual.rows;
  useEffect(() => {
    seenMarks.sync(unreadIds, (id) => rowEls.current.get(id));
  }, [seenMarks, unreadIds, messages, mountedRows]);

  const onScroll = () => {
    const el = scrollerRef.current;
    if (!el) return;
    // Only the user leaving the top lets a stalled page try again.
    if (stalled.current && el.scrollTop >= STICK_PX) stalled.current = false;
    // The list's own move was settled when it was made. Its event comes later, maybe after
    // content above or below was drawn for the first time and changed size: judged then, the
    // list would come unstuck from the end or take its anchor from the moved rows.
    const own = ownTop.current;
    ownTop.current = null;
    if (el.scrollTop === own) return;
    if (el.scrollTop !== seenTop.current) takeMove(el);
    review(el);
  };

  /** A move not made by the list: where it ends says whether the list sticks and what it holds. */
  const takeMove = (el: HTMLElement) => {
    holdAnchor.current = false;
    stick.current = distanceFromEnd(el) <= STICK_PX;
    recordAnchor(el);
    seenTop.current = el.scrollTop;
  };

  const scrollTo = (top: number) => {
    const el = scrollerRef.current;
    if (!el) return;
    el.scrollTop = top;
    onScroll();
  };
  const toEnd = () => {
    stick.current = true;
    scrollTo(scrollerRef.current?.scrollHeight ?? 0);
  };

  const takeOver =
    (handler: (event: MouseEvent<HTMLElement>) => void) => (event: MouseEvent<HTMLElement>) => {
      // A Markdown surface inside a row has already opened the link.
      if (!event.defaultPrevented) handler(event);
    };

  if (!messages) {
    return (
      <div className="pm-msglist">
        <ListSkeleton />
      </div>
    );
  }

  const boundary = shownDivider ? arrivals.boundary : null;
  const pillCount = boundary ? countFrom(messages, boundary.id, myId) : 0;
  const pending = arrivals.pending.size;
  const dividerLabel = inRoom ? "New messages" : "New replies";
  // The mounted items by day; a day's line is always among them, before its rows.
  const mounted: { head: VirtualRow; rows: VirtualRow[] }[] = [];
  for (const row of virtual.rows) {
    if (items[row.index]?.kind === "day") mounted.push({ head: row, rows: [] });
    else mounted[mounted.length - 1]?.rows.push(row);
  }

  return (
    <div className="pm-msglist">
      <div
        ref={scrollerRef}
        className="pm-msglist__scroller"
        onScroll={onScroll}
        onFocus={(event) => {
          const row = (event.target as HTMLElement).closest<HTMLElement>("[data-message-id]");
          setFocusedId(row?.dataset.messageId ?? null);
        }}
        onBlur={(event) => {
          const next = event.relatedTarget as Node | null;
          if (!next || !scrollerRef.current?.contains(next)) setFocusedId(null);
        }}
        onClick={takeOver(surface.onClick)}
        onAuxClick={takeOver(surface.onAuxClick)}
      >
        <RowStatesProvider value={rowStates}>
          <div ref={contentRef} className="pm-msglist__content">
            {loadingOlder && (
              <p className="pm-msglist__older" role="status">
                Loading earlier messages…
              </p>
            )}
            {header}
            {messages.length === 0 && empty}
            <div ref={itemsEl}>
              {mounted.map(({ head, rows }) => {
                const day = items[head.index] as DayItem;
                return (
                  <Fragment key={day.key}>
                    <Gap height={head.gap} />
                    <section className="pm-msglist__day" aria-label={day.label}>
                      <div
                        ref={measure}
                        className="pm-msglist__day-divider"
                        role="separator"
                        {...{ [ROW_ATTRIBUTE]: head.index }}
                      >
                        <span className="pm-msglist__day-label" title={day.title}>
                          {day.label}
                        </span>
                      </div>
                      {rows.map((row) => {
                        const { message, grouped } = items[row.index] as RowItem;
                        return (
                          <Fragment key={message.id}>
                            <Gap height={row.gap} />
                            {message.id === shownDivider && (
                              <div
                                ref={dividerRef}
                                id={`new-${message.id}`}
                                className="pm-msglist__new"
                                role="separator"
                                aria-label={dividerLabel}
                              >
                                <span className="pm-msglist__new-label">New</span>
                              </div>
                            )}
                            <div
                              ref={rowRef}
                              className="pm-msglist__row"
                              data-message-id={message.id}
                              {...{ [ROW_ATTRIBUTE]: row.index }}
                            >
                              <MessageItem
                                message={message}
                                conversation={conversation}
                                inRoom={inRoom}
                                grouped={grouped}
                                flash={flashing === message.id}
                                threadOpen={openThreadId === message.id}
                                unread={unreadIds.has(message.id)}
                                arrived={arrivals.arrived.has(message.id)}
                                onOpenThread={onOpenThread}
                                onShare={onShare}
                              />
                            </div>
                          </Fragment>
                        );
                      })}
                    </section>
                  </Fragment>
                );
              })}
              <Gap height={virtual.after} />
            </div>
          </div>
        </RowStatesProvider>
      </div>
      {boundary && indicators.divider === "above" && pillCount > 0 && (
        <div className="pm-msglist__pill">
          <button
            type="button"
            className="pm-msglist__pill-show"
            title="Show where the new messages start"
            onClick={() => {
              const divider = dividerRef.current;
              if (divider) scrollTo(Math.max(0, topIn(divider) - PILL_GAP_PX));
            }}
          >
            {newMessagesText(pillCount, boundary.more)}
          </button>
          <IconButton
            icon="x"
            size="sm"
            label="Dismiss the new messages marker"
            onClick={() => setArrivals((s) => ({ ...s, dismissedId: s.boundary?.id ?? null }))}
          />
        </div>
      )}
      {(pending > 0 || indicators.jump) && (
        <div className="pm-msglist__below">
          {pending > 0 && (
            <button
              type="button"
              className="pm-msglist__pending"
              onClick={() => {
                const divider = dividerRef.current;
                if (divider && indicators.divider === "below") {
                  scrollTo(Math.max(0, topIn(divider) - PILL_GAP_PX));
                } else toEnd();
              }}
            >
              {newMessagesText(pending)}
            </button>
          )}
          {indicators.jump && (
            <button type="button" className="pm-msglist__latest" onClick={toEnd}>
              Jump to latest
            </button>
          )}
        </div>
      )}
    </div>
  );
}
