// The board: a column per option of a select field, cards dragged between columns when people
// may edit. The move shows at once; the tab saves it and reloads on failure.
import { useMemo, useRef, useState, type DragEvent } from "react";
import { Icon } from "../../ui";
import { SideScroller } from "../../boards/SideScroller";
import { useDragAutoScroll } from "../../work/board/useDragAutoScroll";
import { boardColumns, cardFields, recordTitle, type EntityDef, type ReadContext } from "./logic";
import type { DataRecord } from "./model";
import { openToggle } from "./openToggle";
import { ValueView } from "./ValueView";

export const RECORD_DRAG = "text/x-app-record";
/** A column and the gap after it: what the scroll buttons move by. */
const SCROLL_STEP = 264 + 12;

const carriesRecord = (event: DragEvent<HTMLElement>): boolean =>
  Array.from(event.dataTransfer?.types ?? []).includes(RECORD_DRAG);

export interface BoardViewProps {
  records: readonly DataRecord[];
  entity: EntityDef;
  groupBy: string;
  canEdit: boolean;
  openId: string | null;
  ctx: ReadContext;
  onOpen(id: string | null): void;
  onMove(record: DataRecord, value: string | null): void;
}

export function BoardView(props: BoardViewProps) {
  const { records, entity, groupBy, canEdit, openId, ctx } = props;
  const def = entity.fields[groupBy];
  const columns = useMemo(() => boardColumns(records, groupBy, def), [records, groupBy, def]);
  const board = useRef<HTMLDivElement>(null);
  const auto = useDragAutoScroll(board);
  const [over, setOver] = useState<string | null>(null);
  const keyOf = (value: string | null) => value ?? "";

  const drop = (value: string | null, id: string) => {
    const record = records.find((r) => r.id === id);
    if (!record) return;
    const current = record.data[groupBy];
    if ((current ?? null) === value || (value === null && current === "")) return;
    props.onMove(record, value);
  };

  return (
    <SideScroller
      what="board"
      step={SCROLL_STEP}
      trackRef={board}
      watch={columns.length}
      className="pm-data-board"
      trackClassName="pm-data-board__track"
    >
      {columns.map((column) => (
        <section
          key={keyOf(column.value)}
          className="pm-data-board__column"
          aria-label={column.label}
          data-over={over === keyOf(column.value) || undefined}
          onDragOver={(e) => {
            if (!canEdit || !carriesRecord(e)) return;
            e.preventDefault();
            e.dataTransfer.dropEffect = "move";
            setOver(keyOf(column.value));
          }}
          onDragLeave={(e) => {
            if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setOver(null);
          }}
          onDrop={(e) => {
            if (!canEdit || !carriesRecord(e)) return;
            e.preventDefault();
            setOver(null);
            auto.stop();
            drop(column.value, e.dataTransfer.getData(RECORD_DRAG));
          }}
        >
          <header className="pm-data-board__head">
            <span>{column.label}</span>
            <span className="pm-data-muted">{column.records.length}</span>
          </header>
          <ul className="pm-data-board__cards">
            {column.records.map((record) => (
              <li
                key={record.id}
                className="pm-data-card"
                data-record-id={record.id}
                draggable={canEdit}
                {...openToggle(record.id, openId, props.onOpen)}
                onDragStart={(e) => {
                  e.dataTransfer.setData(RECORD_DRAG, record.id);
                  e.dataTransfer.effectAllowed = "move";
                  auto.start();
                }}
                onDragEnd={() => auto.stop()}
              >
                <div className="pm-data-card__title">{recordTitle(record, entity)}</div>
                {cardFields(record, entity, groupBy).map((name) => (
                  <div key={name} className="pm-data-card__line">
                    <ValueView value={record.data[name]} def={entity.fields[name]} ctx={ctx} />
                  </div>
                ))}
                {record.comments > 0 && (
                  <div className="pm-data-card__talk pm-data-muted">
                    <Icon name="message-square" size={12} /> {record.comments}
                  </div>
                )}
              </li>
            ))}
          </ul>
        </section>
      ))}
    </SideScroller>
  );
}
