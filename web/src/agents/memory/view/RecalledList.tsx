// The memories recalled when they match: hundreds or thousands of them, so only the rows in and
// near the view of the pane that scrolls the page are mounted.
import { Fragment, useCallback, useMemo, useRef, useState } from "react";
import { scrollRoot, useVirtualRows } from "../../../ui/virtual";
import type { MemoryRecord } from "../types";
import { MemoryRow } from "./MemoryRow";
import type { Namer } from "./phrases";
import type { RowStates } from "./rowStates";

/** A row's height with its margin until it is measured: text, two lines and the buttons. */
const ROW_HEIGHT = 128;

export interface RecalledListProps {
  memories: readonly MemoryRecord[];
  namer: Namer;
  now: Date;
  flashId: string | null;
  states: RowStates;
}

export function RecalledList({ memories, namer, now, flashId, states }: RecalledListProps) {
  const list = useRef<HTMLUListElement>(null);
  // The pane around the page scrolls. Without one the list is its own view and every row is
  // mounted (nothing scrolls it away).
  const scroller = useMemo(() => {
    let seen: HTMLElement | null = null;
    let found: HTMLElement | null = null;
    return {
      get current(): HTMLElement | null {
        const own = list.current;
        if (own !== seen) {
          seen = own;
          found = own && ((scrollRoot(own) as HTMLElement | null) ?? own);
        }
        return found;
      },
    };
  }, []);
  // The flashing row and the one holding focus stay mounted wherever the view is.
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const keep = useMemo(
    () =>
      [flashId, focusedId].flatMap((id) => {
        const at = id ? memories.findIndex((m) => m.id === id) : -1;
        return at >= 0 ? [at] : [];
      }),
    [memories, flashId, focusedId],
  );
  const rowKey = useCallback((at: number) => memories[at]?.id ?? at, [memories]);
  const virtual = useVirtualRows({
    count: memories.length,
    scroller,
    list,
    estimate: () => ROW_HEIGHT,
    rowKey,
    keep,
    margins: true,
  });

  return (
    <ul className="pm-memrows" ref={list}>
      {virtual.rows.map((row) => {
        const m = memories[row.index]!;
        return (
          <Fragment key={row.key}>
            <Gap height={row.gap} />
            <MemoryRow
              memory={m}
              namer={namer}
              now={now}
              flash={flashId === m.id}
              states={states}
              windowed={{
                measure: virtual.measure,
                index: row.index,
                count: memories.length,
                onFocus: setFocusedId,
              }}
            />
          </Fragment>
        );
      })}
      <Gap height={virtual.after} />
    </ul>
  );
}

/** Space held for rows not mounted, so the pane scrolls as if the list were whole. */
function Gap({ height }: { height: number }) {
  return height > 0 ? <li className="pm-memrows__gap" style={{ height }} aria-hidden /> : null;
}
