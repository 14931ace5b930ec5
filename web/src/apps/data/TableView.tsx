// The table: the first fields as columns and the comment count, optionally grouped under the
// displayed value of a field. A long table mounts only the rows near its view.
import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, type RefObject } from "react";
import { useVirtualRows } from "../../ui/virtual";
import {
  fieldsOf,
  groupRecords,
  labelOf,
  TABLE_COLUMNS,
  type EntityDef,
  type ReadContext,
} from "./logic";
import type { DataRecord } from "./model";
import { openToggle } from "./openToggle";
import { ValueView } from "./ValueView";

/** From this many lines on, only the lines near the view are mounted. */
export const VIRTUAL_FROM = 150;
const ROW_HEIGHT = 37;

type Line = { head: string; count: number } | { record: DataRecord };

/**
 * Keeps a table within its pane: while its columns fit it lays them out by their content; when
 * they don't, each keeps its share of that width, scaled down, and cut text ends in an ellipsis.
 * Measured again when the pane or the table resizes and when `watch` changes.
 */
function useFitTable(box: RefObject<HTMLDivElement | null>, watch: unknown) {
  useLayoutEffect(() => {
    const el = box.current;
    const table = el?.querySelector("table");
    if (!el || !table) return;
    const fit = () => {
      const heads = [...table.querySelectorAll<HTMLElement>("thead th")];
      el.removeAttribute("data-squeezed");
      for (const th of heads) th.style.width = "";
      const room = el.clientWidth;
      const natural = table.offsetWidth;
      if (natural <= room) return;
      const widths = heads.map((th) => th.getBoundingClientRect().width);
      heads.forEach((th, i) => (th.style.width = `${Math.floor((widths[i]! * room) / natural)}px`));
      el.setAttribute("data-squeezed", "");
    };
    fit();
    const watcher = typeof ResizeObserver === "function" ? new ResizeObserver(fit) : null;
    watcher?.observe(el);
    // Rows mounted on scrolling may be wider than those measured.
    watcher?.observe(table);
    return () => watcher?.disconnect();
  }, [box, watch]);
}

export interface TableViewProps {
  records: readonly DataRecord[];
  entity: EntityDef;
  groupBy: string | null;
  openId: string | null;
  ctx: ReadContext;
  onOpen(id: string | null): void;
}

export function tableLines(
  records: readonly DataRecord[],
  entity: EntityDef,
  groupBy: string | null,
  ctx: ReadContext,
): Line[] {
  if (!groupBy) return records.map((record) => ({ record }));
  return groupRecords(records, groupBy, entity.fields[groupBy], ctx).flatMap((g) => [
    { head: g.key, count: g.records.length },
    ...g.records.map((record) => ({ record })),
  ]);
}

export function TableView({ records, entity, groupBy, openId, ctx, onOpen }: TableViewProps) {
  const columns = fieldsOf(entity).slice(0, TABLE_COLUMNS);
  const lines = useMemo(
    () => tableLines(records, entity, groupBy, ctx),
    [records, entity, groupBy, ctx],
  );
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLTableSectionElement>(null);
  useFitTable(scroller, lines);
  const heads = useMemo(() => lines.flatMap((line, i) => ("head" in line ? [i] : [])), [lines]);
  const keep = useMemo(() => {
    const at = openId ? lines.findIndex((l) => "record" in l && l.record.id === openId) : -1;
    return at >= 0 ? [at] : [];
  }, [lines, openId]);
  const rowKey = useCallback(
    (i: number) => {
      const line = lines[i];
      return !line ? i : "head" in line ? `head:${line.head}` : line.record.id;
    },
    [lines],
  );
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list,
    estimate: () => ROW_HEIGHT,
    rowKey,
    keep,
    heads,
  });
  const long = lines.length >= VIRTUAL_FROM;
  const shown = long
    ? virtual.rows
    : lines.map((_, index) => ({ index, key: rowKey(index), gap: 0 }));
  const span = columns.length + 1;
  const gap = (height: number) =>
    height > 0 ? (
      <tr aria-hidden style={{ height }}>
        <td colSpan={span} />
      </tr>
    ) : null;

  return (
    <div className="pm-data-table" ref={scroller}>
      <table>
        <thead>
          <tr>
            {columns.map(([name, def]) => (
              <th key={name} data-numeric={def.type === "number" || undefined}>
                {labelOf(name, def)}
              </th>
            ))}
            <th data-numeric>Comments</th>
          </tr>
        </thead>
        <tbody ref={list}>
          {shown.map((row) => {
            const line = lines[row.index]!;
            return (
              <Fragment key={row.key}>
                {gap(row.gap)}
                {"head" in line ? (
                  <tr className="pm-data-table__group">
                    <th colSpan={span} scope="colgroup">
                      {line.head} <span className="pm-data-muted">{line.count}</span>
                    </th>
                  </tr>
                ) : (
                  <tr
                    className="pm-data-table__row"
                    data-record-id={line.record.id}
                    {...openToggle(line.record.id, openId, onOpen)}
                  >
                    {columns.map(([name, def]) => (
                      <td key={name} data-numeric={def.type === "number" || undefined}>
                        <ValueView value={line.record.data[name]} def={def} ctx={ctx} />
                      </td>
                    ))}
                    <td data-numeric>{line.record.comments || ""}</td>
                  </tr>
                )}
              </Fragment>
            );
          })}
          {long && gap(virtual.after)}
        </tbody>
      </table>
    </div>
  );
}
