// Long lists mount only the rows in and near their view (the view and about a screen above and
// below it) and hold the place of the others with gaps of their height, so the list scrolls,
// searches with the keys and loads more at its end as if it were whole.
import {
  measureElement,
  observeElementOffset,
  useVirtualizer,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type Key,
  type RefObject,
} from "react";

/** The attribute naming a measured row's index (rows keep their own `data-index` for others). */
export const ROW_ATTRIBUTE = "data-virtual-row";

export interface VirtualRowsOptions {
  count: number;
  /** The element that scrolls: the list itself or a pane around it. */
  scroller: RefObject<HTMLElement | null>;
  /** A row's height until it is measured; the height of rows that are never measured. */
  estimate: (index: number) => number;
  rowKey?: (index: number) => Key;
  /** The list's own element when other content sits above it in the scroller. */
  list?: RefObject<HTMLElement | null>;
  /** Rows that stay mounted wherever the view is, such as the selected row. */
  keep?: readonly number[];
  /**
   * The header rows, in order: the header of every mounted row stays mounted with it, so a group
   * keeps its heading (and a sticky heading sticks).
   */
  heads?: readonly number[];
  /**
   * Whether the view moves by the change when a row above it is measured anew (on by default).
   * Off for a list that holds its own place: both moving it would move it twice.
   */
  adjustOnResize?: boolean;
  /** Rows with vertical margins of their own: a row's height counts them. */
  margins?: boolean;
  /** Told each height measured, for a list that keeps them past an unmount. */
  measured?: (index: number, size: number) => void;
}

export interface VirtualRow {
  index: number;
  key: Key;
  start: number;
  size: number;
  /** The height of the rows held back between this row and the mounted one before it. */
  gap: number;
}

export interface VirtualRows {
  /** The mounted rows, in order. */
  rows: VirtualRow[];
  /** The height of the rows held back after the last mounted one. */
  after: number;
  /** Ref for rows whose height varies; such a row carries `data-virtual-row={index}`. */
  measure: (element: Element | null) => void;
  /** Where a row starts in the scroller's content. */
  startOf: (index: number) => number;
  /** Where a row ends in the scroller's content. */
  endOf: (index: number) => number;
  /** The list moved its scroller itself: place the mounted rows by where it is now. */
  sync: () => void;
  /** Every measured height is out of date (the rows were laid out anew): measure them again. */
  remeasure: () => void;
}

/** A row's height with its vertical margins. */
function withMargins(element: Element, size: number): number {
  const style = getComputedStyle(element);
  return size + (parseFloat(style.marginTop) || 0) + (parseFloat(style.marginBottom) || 0);
}

/** The header at or before a row. */
function headOf(heads: readonly number[], index: number): number | undefined {
  let found: number | undefined;
  for (const head of heads) {
    if (head > index) break;
    found = head;
  }
  return found;
}

/**
 * The rows of a long list to mount. Where the scroller has no size (not laid out, as in jsdom, or
 * hidden) every row is mounted: nothing would say which are in view.
 */
export function useVirtualRows({
  count,
  scroller,
  estimate,
  rowKey,
  list,
  keep = NONE,
  heads = NONE,
  adjustOnResize = true,
  margins = false,
  measured,
}: VirtualRowsOptions): VirtualRows {
  const instance = useRef<Virtualizer<HTMLElement, Element> | null>(null);
  const readOffset = useRef<(() => void) | null>(null);
  const measuredRef = useRef(measured);
  measuredRef.current = measured;
  const [offset, setOffset] = useState(0);
  const [unsized, setUnsized] = useState(false);

  // Sets change identity on each render of their owner; the range is redone only when they
  // change in content.
  const keepKey = keep.join(",");
  const headsKey = heads.join(",");
  const extract = useCallback(
    (range: Range) => {
      const v = instance.current;
      const items = v?.measurementsCache ?? [];
      const indexes = new Set<number>();
      if (v && items.length === range.count) {
        const screen = v.scrollRect?.height ?? v.options.initialRect.height;
        const top = v.scrollOffset ?? 0;
        let start = range.startIndex;
        while (start > 0 && items[start - 1]!.end > top - screen) start--;
        let end = range.endIndex;
        while (end < range.count - 1 && items[end + 1]!.start < top + 2 * screen) end++;
        for (let i = start; i <= end; i++) indexes.add(i);
      }
      const kept = keepKey ? keepKey.split(",").map(Number) : [];
      const headList = headsKey ? headsKey.split(",").map(Number) : [];
      for (const at of kept) if (at >= 0 && at < range.count) indexes.add(at);
      if (headList.length > 0) {
        for (const at of [...indexes]) {
          const head = headOf(headList, at);
          if (head !== undefined) indexes.add(head);
        }
      }
      return [...indexes].sort((a, b) => a - b);
    },
    [keepKey, headsKey],
  );

  const v = useVirtualizer<HTMLElement, Element>({
    count,
    getScrollElement: () => scroller.current,
    estimateSize: estimate,
    getItemKey: rowKey,
    rangeExtractor: extract,
    scrollMargin: offset,
    indexAttribute: ROW_ATTRIBUTE,
    overscan: 0,
    // Nothing is guessed before the scroller is measured, which happens before the first paint:
    // a guess too large would mount rows only to unmount them.
    initialRect: { width: 0, height: 0 },
    // The scroller's offset is read on its scroll events, which WebKitGTK sends a frame late; a
    // list that moves its scroller itself has it read at once.
    observeElementOffset: (inst, report) => {
      readOffset.current = () => {
        const el = inst.scrollElement;
        if (el) report(el.scrollTop, false);
      };
      return observeElementOffset(inst, report);
    },
    measureElement: (element, entry, inst) => {
      let size = measureElement(element, entry, inst);
      if (margins) size = withMargins(element, size);
      const index = Number(element.getAttribute(ROW_ATTRIBUTE));
      measuredRef.current?.(index, size);
      return size;
    },
  });
  instance.current = v;
  v.shouldAdjustScrollPositionOnItemSizeChange = adjustOnResize ? undefined : () => false;

  // After the virtualizer has read the scroller: whether it has a size, and where the list starts
  // in it when content sits above. After every render, as what sits above may change with any;
  // an unchanged value renders nothing.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    // Without a scroller (a list still loading), nothing is known: mounting every row would
    // draw a long list whole the moment it comes.
    const rect = v.scrollRect;
    const el = scroller.current;
    setUnsized(!!el && rect !== null && rect.height === 0);
    const own = list?.current;
    if (el && own && own !== el) {
      const at = own.getBoundingClientRect().top - el.getBoundingClientRect().top + el.scrollTop;
      setOffset(Math.max(0, Math.round(at)));
    }
  });

  const total = v.getTotalSize() + offset;
  const items = unsized ? v.measurementsCache : v.getVirtualItems();
  const rows = useMemo(() => {
    let end = offset;
    return items.map((item) => {
      const row = {
        index: item.index,
        key: item.key,
        start: item.start,
        size: item.size,
        gap: unsized ? 0 : Math.max(0, item.start - end),
      };
      end = item.end;
      return row;
    });
  }, [items, offset, unsized]);
  const last = rows[rows.length - 1];
  const after =
    unsized || !last
      ? last
        ? 0
        : Math.max(0, total - offset)
      : Math.max(0, total - (last.start + last.size));

  const startOf = useCallback(
    (index: number) => v.measurementsCache[index]?.start ?? offset,
    [v, offset],
  );
  const endOf = useCallback(
    (index: number) => v.measurementsCache[index]?.end ?? offset,
    [v, offset],
  );
  const sync = useCallback(() => readOffset.current?.(), []);
  const remeasure = useCallback(() => {
    v.measure();
    for (const element of v.elementsCache.values()) v.measureElement(element);
  }, [v]);
  return { rows, after, measure: v.measureElement, startOf, endOf, sync, remeasure };
}

const NONE: readonly number[] = [];
