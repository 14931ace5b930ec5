import { useCallback, useMemo, useState } from "react";
import { useLive } from "../../../lib/live";
import { Badge, Button } from "../../../ui";
import type { Block } from "../../types";
import {
  fold,
  formatCell,
  nextSort,
  readTable,
  sortRows,
  statusTone,
  type SortOrder,
  type TableColumn,
  type TableData,
  type TableRow,
} from "./table";
import "./charts.css";

/** A member's name for a person cell or leaderboard row; "Someone" for an unknown id. */
export function usePersonName(): (id: string) => string {
  const members = useLive((s) => s.members);
  return useCallback((id: string) => members.get(id)?.displayName || "Someone", [members]);
}

const PILL_TONES = { danger: "danger", success: "ok", neutral: "neutral" } as const;

function Cell({
  row,
  col,
  nameOf,
}: {
  row: TableRow;
  col: TableColumn;
  nameOf: (id: string) => string;
}) {
  const shown = formatCell(row[col.key], col.format, nameOf);
  if (col.format === "status" && shown !== "") {
    return <Badge tone={PILL_TONES[statusTone(shown)]}>{shown}</Badge>;
  }
  return <>{shown}</>;
}

/** A table with optional header sorting and the ten-row fold. */
export function DataTable({ data }: { data: TableData }) {
  const nameOf = usePersonName();
  const [sort, setSort] = useState<SortOrder | null>(null);
  const [expanded, setExpanded] = useState(false);
  const sorted = useMemo(() => {
    const col = sort && data.columns.find((c) => c.key === sort.key);
    if (!sort || !col) return data.rows;
    return sortRows(data.rows, col, sort.dir, (row) =>
      formatCell(row[col.key], col.format, nameOf),
    );
  }, [data, sort, nameOf]);
  const { shown, count, toggle } = fold(sorted.length, expanded);
  return (
    <div className="pm-bktable">
      <div className="pm-bktable__scroll">
        <table className="pm-bktable__table">
          {data.caption && <caption>{data.caption}</caption>}
          <thead>
            <tr>
              {data.columns.map((col) => {
                const dir = sort?.key === col.key ? sort.dir : null;
                return (
                  <th
                    key={col.key}
                    scope="col"
                    data-align={col.align}
                    aria-sort={dir ? (dir === "asc" ? "ascending" : "descending") : undefined}
                  >
                    {data.sortable ? (
                      <button
                        type="button"
                        className="pm-bktable__sort"
                        data-dir={dir ?? undefined}
                        onClick={() => setSort((s) => nextSort(s, col.key))}
                      >
                        {col.label}
                      </button>
                    ) : (
                      col.label
                    )}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {sorted.slice(0, shown).map((row, i) => (
              <tr key={i}>
                {data.columns.map((col) => (
                  <td key={col.key} data-align={col.align}>
                    <Cell row={row} col={col} nameOf={nameOf} />
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {toggle && (
        <div className="pm-bktable__foot">
          {count && <span>{count}</span>}
          <Button variant="link" size="sm" onClick={() => setExpanded((e) => !e)}>
            {toggle}
          </Button>
        </div>
      )}
    </div>
  );
}

export function TableBlock({ block }: { block: Block }) {
  const data = useMemo(() => readTable(block), [block]);
  if (data.columns.length === 0) return null;
  return <DataTable data={data} />;
}
