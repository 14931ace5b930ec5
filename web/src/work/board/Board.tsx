// The board: a column per status with its cards, dragged between columns, and a maintainer's
// column management. Columns are memoised so a drag re-renders only the columns it enters and
// leaves.
import {
  Fragment,
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type DragEvent,
} from "react";
import { displayName, useLive, useLiveWorkspace } from "../../lib/live";
import { Button, Choices, Field, Icon, Modal, TextInput } from "../../ui";
import { SideScroller } from "../../boards/SideScroller";
import { scrollRoot, useVirtualRows } from "../../ui/virtual";
import { KIND_ICONS } from "../projects/logic";
import type { NewTodo, WorkItem } from "../todos/client";
import { BlockForm, type Blocked } from "../todos/parts/BlockForm";
import { foldSubtasks } from "../view/order";
import type { Column as BoardColumn } from "../view/stages";
import { Adder, type ProjectChoice } from "../view/Adder";
import type { TeamViewProps } from "../view/teamView";
import {
  boardColumns,
  columnNameError,
  columnOptions,
  COLUMN_KINDS,
  COLUMN_NAME_MAX,
  DRAG_TYPE,
  dropAction,
  renamedTo,
  SCROLL_STEP,
  type ColumnOption,
} from "./board";
import { Card, type CardContext, type Names } from "./Card";
import { ColumnMenu } from "./ColumnMenu";
import { useColumnChanges, type ColumnChanges } from "./manage";
import { useDragAutoScroll } from "./useDragAutoScroll";
import "./board.css";
import { isolated } from "../../lib/bidi";

export const NEW_COLUMN_NOTE =
  "This tells Pellmora where a task in this column stands, so agents, Needs you, the calendar and the Team view keep working.";

const carriesTask = (event: DragEvent<HTMLElement>): boolean =>
  Array.from(event.dataTransfer?.types ?? []).includes(DRAG_TYPE);

/** What a task added in the column lands with. */
const columnFields = (column: BoardColumn): Partial<NewTodo> =>
  column.statusId ? { statusId: column.statusId } : { stage: column.kind };

/** The clock the cards' dates read, taken again whenever the items change. */
const clockFor = (_items: readonly WorkItem[]): Date => new Date();

interface Handlers {
  over(key: string): void;
  leave(key: string): void;
  drop(column: BoardColumn, taskId: string): void;
  dragStart(event: DragEvent<HTMLElement>, item: WorkItem): void;
  add(column: BoardColumn, title: string): Promise<string | null>;
  setAdderId(id: string | null): void;
  choose(column: BoardColumn, index: number, option: ColumnOption["id"]): void;
  rename(column: BoardColumn, name: string): void;
}

interface ColumnProps {
  column: BoardColumn;
  index: number;
  /** Every column, for the options that name or reorder them. */
  columns: readonly BoardColumn[];
  cards: readonly WorkItem[];
  highlighted: boolean;
  adderOpen: boolean;
  /** The open adder's project pick; only the open column gets it, so the others stay memoised. */
  addProject: ProjectChoice | null;
  canAdd: boolean;
  manageable: boolean;
  /** The open task, when it is one of this column's cards. */
  openTaskId: string | null;
  ctx: CardContext;
  handlers: Handlers;
  /** Counts renders, for the tests that check a drag redraws only what it crosses. */
  onRender?(key: string): void;
}

function ColumnName({
  column,
  onDone,
}: {
  column: BoardColumn;
  onDone(name: string | null): void;
}) {
  const done = useRef(false);
  const finish = (name: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(name);
  };
  return (
    <input
      className="pm-board__rename"
      data-own-escape=""
      aria-label={`Rename ${column.name}`}
      defaultValue={column.name}
      maxLength={COLUMN_NAME_MAX}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          finish(e.currentTarget.value);
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          finish(null);
        }
      }}
      onBlur={(e) => finish(e.currentTarget.value)}
    />
  );
}

/** A card's height with its margin until it is measured: title, a line of details, people. */
const CARD_HEIGHT = 112;

const taskIdOf = (target: EventTarget | null): string | null =>
  target instanceof Element
    ? (target.closest("[data-task-id]")?.getAttribute("data-task-id") ?? null)
    : null;

/** Space held for cards not mounted, so the column is as tall as if they all were. */
function Gap({ height }: { height: number }) {
  return height > 0 ? <li className="pm-board__gap" style={{ height }} aria-hidden /> : null;
}

/**
 * A column's cards: only those in and near the view of the work body, which scrolls the board
 * up and down (the board's own track scrolls only sideways). Without such a body the column is
 * its own view and every card is mounted. The open card, the one with focus and the one being
 * dragged stay mounted wherever the view is: a dragged card unmounted would never end its drag.
 */
function ColumnCards({
  cards,
  openTaskId,
  ctx,
  onDragStart,
}: {
  cards: readonly WorkItem[];
  openTaskId: string | null;
  ctx: CardContext;
  onDragStart: Handlers["dragStart"];
}) {
  const list = useRef<HTMLUListElement>(null);
  const scroller = useMemo(() => {
    let seen: HTMLElement | null = null;
    let found: HTMLElement | null = null;
    return {
      get current(): HTMLElement | null {
        const own = list.current;
        if (own !== seen) {
          seen = own;
          const track = own?.closest(".pm-board__track") ?? null;
          found = own && ((scrollRoot(track) as HTMLElement | null) ?? own);
        }
        return found;
      },
    };
  }, []);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const keep = useMemo(
    () =>
      [openTaskId, focusedId, draggedId].flatMap((id) => {
        const at = id ? cards.findIndex((i) => i.task.id === id) : -1;
        return at >= 0 ? [at] : [];
      }),
    [cards, openTaskId, focusedId, draggedId],
  );
  const rowKey = useCallback((at: number) => cards[at]?.task.id ?? at, [cards]);
  const virtual = useVirtualRows({
    count: cards.length,
    scroller,
    list,
    estimate: () => CARD_HEIGHT,
    rowKey,
    keep,
    margins: true,
  });
  return (
    <ul
      className="pm-board__cards"
      ref={list}
      onFocus={(e) => setFocusedId(taskIdOf(e.target))}
      onBlur={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocusedId(null);
      }}
      onDragStart={(e) => setDraggedId(taskIdOf(e.target))}
      onDragEnd={() => setDraggedId(null)}
    >
      {virtual.rows.map((row) => {
        const item = cards[row.index]!;
        return (
          <Fragment key={row.key}>
            <Gap height={row.gap} />
            <Card
              item={item}
              ctx={ctx}
              open={item.task.id === openTaskId}
              onDragStart={onDragStart}
              index={row.index}
              measure={virtual.measure}
            />
          </Fragment>
        );
      })}
      <Gap height={virtual.after} />
    </ul>
  );
}

const ColumnView = memo(function ColumnView({
  column,
  index,
  columns,
  cards,
  highlighted,
  adderOpen,
  addProject,
  canAdd,
  manageable,
  openTaskId,
  ctx,
  handlers,
  onRender,
}: ColumnProps) {
  onRender?.(column.key);
  const [renaming, setRenaming] = useState(false);
  const options = useMemo(() => columnOptions(column, columns), [column, columns]);
  return (
    <section
      className="pm-board__column"
      aria-label={column.name}
      data-column={column.key}
      data-kind={column.kind}
      data-over={highlighted || undefined}
      onDragEnter={(e) => {
        if (!carriesTask(e)) return;
        e.preventDefault();
        handlers.over(column.key);
      }}
      onDragOver={(e) => {
        if (!carriesTask(e)) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = "move";
        handlers.over(column.key);
      }}
      onDragLeave={(e) => {
        const next = e.relatedTarget as Node | null;
        if (next && e.currentTarget.contains(next)) return;
        handlers.leave(column.key);
      }}
      onDrop={(e) => {
        if (!carriesTask(e)) return;
        e.preventDefault();
        handlers.drop(column, e.dataTransfer.getData(DRAG_TYPE));
      }}
    >
      <header className="pm-board__head">
        <Icon name={KIND_ICONS[column.kind]} size={14} />
        {renaming ? (
          <ColumnName
            column={column}
            onDone={(name) => {
              setRenaming(false);
              if (name !== null) handlers.rename(column, name);
            }}
          />
        ) : (
          <h3 className="pm-board__name">{column.name}</h3>
        )}
        <span className="pm-board__count">{cards.length}</span>
        {manageable && column.statusId && (
          <ColumnMenu
            name={column.name}
            options={options}
            onChoose={(id) =>
              id === "rename" ? setRenaming(true) : handlers.choose(column, index, id)
            }
          />
        )}
      </header>
      {cards.length > 0 ? (
        <ColumnCards
          cards={cards}
          openTaskId={openTaskId}
          ctx={ctx}
          onDragStart={handlers.dragStart}
        />
      ) : (
        <p className="pm-board__empty">Drop a task here</p>
      )}
      {canAdd && (
        <Adder
          id={`col:${column.key}`}
          open={adderOpen}
          setAdderId={handlers.setAdderId}
          label="Add task"
          add={(title) => handlers.add(column, title)}
          project={addProject}
        />
      )}
    </section>
  );
});

function NewColumn({
  columns,
  changes,
}: {
  columns: readonly BoardColumn[];
  changes: ColumnChanges;
}) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [kind, setKind] = useState<BoardColumn["kind"]>("doing");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const cancel = () => {
    setOpen(false);
    setName("");
    setKind("doing");
    setError("");
  };

  if (!open) {
    return (
      <button type="button" className="pm-board__add-column" onClick={() => setOpen(true)}>
        <Icon name="plus" size={14} />
        Add column
      </button>
    );
  }

  const submit = async () => {
    const problem = columnNameError(name, columns);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    const added = await changes.add(name.trim(), kind);
    setBusy(false);
    if (added) cancel();
  };

  return (
    <form
      className="pm-board__new-column"
      data-own-escape=""
      aria-label="New column"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
      onKeyDown={(e) => {
        if (e.key !== "Escape") return;
        e.preventDefault();
        e.stopPropagation();
        cancel();
      }}
    >
      <h3 className="pm-board__name">New column</h3>
      <Field label="Name" error={error || undefined}>
        <TextInput
          autoFocus
          maxLength={COLUMN_NAME_MAX}
          placeholder="For example: QA"
          value={name}
          invalid={!!error}
          onChange={(e) => {
            setName(e.target.value);
            if (error) setError("");
          }}
        />
      </Field>
      <Choices
        legend="Counts as"
        value={kind}
        onChange={(id) => setKind(id as BoardColumn["kind"])}
        options={COLUMN_KINDS.map((k) => ({ id: k.kind, label: k.label, detail: k.hint }))}
      />
      <p className="pm-board__note">{NEW_COLUMN_NOTE}</p>
      <div className="pm-board__actions">
        <Button variant="ghost" size="sm" onClick={cancel}>
          Cancel
        </Button>
        <Button variant="primary" size="sm" type="submit" disabled={busy}>
          Add column
        </Button>
      </div>
    </form>
  );
}

interface Blocking {
  item: WorkItem;
  column: BoardColumn;
}

export interface BoardProps extends TeamViewProps {
  /** Counts column renders, for tests. */
  onColumnRender?(key: string): void;
}

export function Board(props: BoardProps) {
  const {
    items,
    columns,
    openTaskId,
    projectId,
    ownColumns,
    canAdd,
    adderId,
    addProject,
    manage,
    onColumnRender,
  } = props;
  // Only the members and rooms the cards name: any other change in the workspace leaves the
  // cards' context as it is, so no card re-renders for it.
  const live = useLiveWorkspace();
  const members = useLive((state) => state.members);
  const { rooms } = useSyncExternalStore(
    live.sync.subscribeMeta,
    live.sync.getMeta,
    live.sync.getMeta,
  );
  const changes = useColumnChanges(live.api, manage);
  const latest = useRef({ props, changes });
  useLayoutEffect(() => {
    latest.current = { props, changes };
  });

  const board = useRef<HTMLDivElement>(null);
  const auto = useDragAutoScroll(board);
  const [over, setOver] = useState<string | null>(null);
  const [blocking, setBlocking] = useState<Blocking | null>(null);

  const cards = useMemo(() => boardColumns(items, columns), [items, columns]);
  const children = useMemo(() => foldSubtasks(items).children, [items]);
  const now = useMemo(() => clockFor(items), [items]);
  const names = useMemo<Names>(
    () => ({
      member: (id) => (id ? members.get(id) : undefined),
      name: (id) => displayName(members, id),
      room: (id) => rooms.find((r) => r.id === id)?.name ?? null,
    }),
    [members, rooms],
  );
  const open = useCallback((taskId: string) => latest.current.props.open(taskId), []);
  const ctx = useMemo<CardContext>(
    () => ({ names, projectId, ownColumns, now, children, open }),
    [names, projectId, ownColumns, now, children, open],
  );

  const endDrag = useCallback(() => {
    setOver(null);
    auto.stop();
  }, [auto]);

  const handlers = useMemo<Handlers>(
    () => ({
      over: (key) => setOver(key),
      leave: (key) => setOver((now) => (now === key ? null : now)),
      dragStart: () => auto.start(),
      drop: (column, taskId) => {
        endDrag();
        const { items, columns, move } = latest.current.props;
        const item = items.find((i) => i.task.id === taskId);
        if (!item) return;
        const action = dropAction(item, column, columns);
        if (action.kind === "block") setBlocking({ item, column });
        else if (action.kind === "move") void move(item, column);
      },
      add: async (column, title) => {
        const { add, setAdderId } = latest.current.props;
        if (column.kind !== "blocked") return add(title, columnFields(column));
        // A blocked task always says what it needs: made first, then asked.
        const id = await add(title, {});
        if (id === null) return null;
        setAdderId(null);
        setBlocking({ item: { task: { id, title, status: "open" } }, column });
        return id;
      },
      setAdderId: (id) => latest.current.props.setAdderId(id),
      choose: (column, index, option) => {
        const { props, changes } = latest.current;
        if (!changes) return;
        if (option === "left" || option === "right") {
          void changes.move(props.columns, index, option === "left" ? -1 : 1);
        } else if (option === "delete") {
          void changes.remove(column, props.columns);
        }
      },
      rename: (column, draft) => {
        const name = renamedTo(draft, column.name);
        if (name) void latest.current.changes?.rename(column, name);
      },
    }),
    [auto, endDrag],
  );

  const saveBlocked = async (blocked: Blocked): Promise<boolean> => {
    if (!blocking) return false;
    const moved = await props.move(blocking.item, blocking.column, blocked);
    if (moved) setBlocking(null);
    return moved;
  };

  return (
    <>
      <SideScroller
        what="board"
        step={SCROLL_STEP}
        trackRef={board}
        watch={columns.length}
        className="pm-board"
        trackClassName="pm-board__track"
        onDragEnd={endDrag}
      >
        {columns.map((column, index) => {
          const list = cards.get(column.key) ?? [];
          return (
            <ColumnView
              key={column.key}
              column={column}
              index={index}
              columns={columns}
              cards={list}
              highlighted={over === column.key}
              adderOpen={adderId === `col:${column.key}`}
              addProject={adderId === `col:${column.key}` ? (addProject ?? null) : null}
              canAdd={canAdd}
              manageable={!!changes}
              openTaskId={
                openTaskId && list.some((i) => i.task.id === openTaskId) ? openTaskId : null
              }
              ctx={ctx}
              handlers={handlers}
              onRender={onColumnRender}
            />
          );
        })}
        {changes && <NewColumn columns={columns} changes={changes} />}
      </SideScroller>
      {blocking && (
        <Modal
          width={440}
          header={isolated`Blocked: “${blocking.item.task.title}”`}
          onClose={() => setBlocking(null)}
        >
          <BlockForm onSave={saveBlocked} onCancel={() => setBlocking(null)} />
        </Modal>
      )}
    </>
  );
}
