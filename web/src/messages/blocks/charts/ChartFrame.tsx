import { useState, type ReactNode } from "react";
import { Button } from "../../../ui";
import { DataTable } from "./TableBlock";
import type { TableData } from "./table";
import "./charts.css";

export interface ChartFrameProps {
  /** One of our own names for the chart's look ("bar", "gauge"), never author text. */
  kind: string;
  title: string;
  /** What a screen reader reads in place of the drawing. */
  summary: string;
  /** The same data as a table, when the chart has one. */
  table?: TableData | null;
  children: ReactNode;
}

/** A chart's title, its screen-reader summary and the switch between drawing and table. */
export function ChartFrame({ kind, title, summary, table, children }: ChartFrameProps) {
  const [asTable, setAsTable] = useState(false);
  const showTable = asTable && !!table;
  return (
    <div className="pm-chart" data-kind={kind} role="figure" aria-label={title || undefined}>
      {(title || table) && (
        <div className="pm-chart__head">
          {title && <div className="pm-chart__title">{title}</div>}
          {table && (
            <Button
              variant="link"
              size="sm"
              className="pm-chart__switch"
              onClick={() => setAsTable((t) => !t)}
            >
              {showTable ? "Show as chart" : "Show as table"}
            </Button>
          )}
        </div>
      )}
      <p className="pm-visually-hidden">{summary}</p>
      {showTable ? (
        <DataTable data={table} />
      ) : (
        <div className="pm-chart__body" aria-hidden="true">
          {children}
        </div>
      )}
    </div>
  );
}
