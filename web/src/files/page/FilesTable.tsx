import {
  Fragment,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from "react";
import { formatSize, shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { AgentMark, Button, Icon } from "../../ui";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../ui/virtual";
import { fileLook } from "../rules";
import type { ShortAccess } from "./access";
import { isSent } from "./model";

export interface FilesTableProps {
  files: readonly FileRecord[];
  selectedId: string | null;
  /** Narrow layouts leave out "By". */
  compact: boolean;
  access: (file: FileRecord) => ShortAccess;
  canShare: (file: FileRecord) => boolean;
  onSelect: (file: FileRecord) => void;
  /** Opens the viewer. */
  onOpen: (file: FileRecord) => void;
  onShareIn: (file: FileRecord) => void;
  /** The pane that scrolls the table: only rows near its view are mounted. */
  scroller?: RefObject<HTMLElement | null>;
}

/** A row's height until it is measured. */
const ROW_HEIGHT = 41;
const NO_SCROLLER: RefObject<HTMLElement | null> = { current: null };

export function FilesTable(props: FilesTableProps) {
  const { files, selectedId, compact, scroller = NO_SCROLLER } = props;
  const body = useRef<HTMLTableSectionElement>(null);
  const head = useRef<HTMLTableRowElement>(null);
  // The selected row and the focused one stay mounted while the table scrolls.
  const [focused, setFocused] = useState<number | null>(null);
  const selectedAt = useMemo(
    () => (selectedId ? files.findIndex((f) => f.id === selectedId) : -1),
    [files, selectedId],
  );
  const keep = useMemo(
    () => [selectedAt, focused ?? -1].filter((at) => at >= 0),
    [selectedAt, focused],
  );
  const rowKey = useCallback((at: number) => files[at]?.id ?? `row-${at}`, [files]);
  const virtual = useVirtualRows({
    count: files.length,
    scroller,
    list: body,
    estimate: () => ROW_HEIGHT,
    rowKey,
    keep,
  });
  const windowed = virtual.rows.length < files.length;

  // Columns size to the rows mounted: while only some are, a column never narrows, so widths
  // don't shift as rows come and go.
  useLayoutEffect(() => {
    for (const th of head.current?.cells ?? []) {
      if (!windowed) {
        th.style.minWidth = "";
        continue;
      }
      const width = th.offsetWidth;
      if (width > parseFloat(th.style.minWidth || "0")) th.style.minWidth = `${width}px`;
    }
  });
  useLayoutEffect(() => {
    for (const th of head.current?.cells ?? []) th.style.minWidth = "";
  }, [compact]);

  const columns = compact ? 5 : 6;
  const gap = (height: number) =>
    height > 0 ? (
      <tr className="pm-library-table__gap" aria-hidden>
        <td colSpan={columns} style={{ height }} />
      </tr>
    ) : null;

  return (
    <table
      className="pm-library-table"
      role="grid"
      aria-label="Files"
      aria-rowcount={files.length + 1}
    >
      <thead>
        <tr ref={head} aria-rowindex={1}>
          <th scope="col">Name</th>
          <th scope="col">Shared in</th>
          {!compact && <th scope="col">By</th>}
          <th scope="col" className="pm-library-table__num">
            Size
          </th>
          <th scope="col">Date</th>
          <th scope="col">
            <span className="pm-visually-hidden">Actions</span>
          </th>
        </tr>
      </thead>
      <tbody
        ref={body}
        onFocus={(e) => {
          const at = (e.target as HTMLElement).closest("tr")?.getAttribute(ROW_ATTRIBUTE);
          setFocused(at ? Number(at) : null);
        }}
        onBlur={() => setFocused(null)}
      >
        {virtual.rows.map((row) => {
          const file = files[row.index]!;
          return (
            <Fragment key={row.key}>
              {gap(row.gap)}
              <Row
                {...props}
                file={file}
                line={row.index}
                measure={virtual.measure}
                selected={!!file.id && file.id === selectedId}
              />
            </Fragment>
          );
        })}
        {gap(virtual.after)}
      </tbody>
    </table>
  );
}

/** The small marks after a name: a newer version, comments, public links. */
export function FileMarks({ file }: { file: FileRecord }) {
  const version = typeof file.version === "number" ? file.version : 1;
  const comments = typeof file.comments === "number" ? file.comments : 0;
  const links = typeof file.publicLinks === "number" ? file.publicLinks : 0;
  return (
    <>
      {version > 1 && <span className="pm-library__mark">v{version}</span>}
      {comments > 0 && (
        <span
          className="pm-library__mark"
          title={comments === 1 ? "1 comment" : `${comments} comments`}
        >
          <Icon name="message-square" size={12} />
          {comments}
        </span>
      )}
      {links > 0 && (
        <span className="pm-library__mark" title="Shared publicly">
          <Icon name="globe" size={12} />
          <span className="pm-visually-hidden">Shared publicly</span>
        </span>
      )}
    </>
  );
}

function Row({
  file,
  selected,
  compact,
  access,
  canShare,
  onSelect,
  onOpen,
  onShareIn,
  line,
  measure,
}: FilesTableProps & {
  file: FileRecord;
  selected: boolean;
  line: number;
  measure: (element: Element | null) => void;
}) {
  const ws = useWorkspace();
  const look = fileLook(file);
  const by = typeof file.uploadedBy === "string" ? file.uploadedBy : null;
  const agent = by ? ws.member(by)?.kind === "agent" : false;
  const where = access(file);
  const sent = isSent(file);
  const onKeyDown = (e: KeyboardEvent<HTMLTableRowElement>) => {
    if (e.key !== "Enter" || e.target !== e.currentTarget) return;
    e.preventDefault();
    if (selected) onOpen(file);
    else onSelect(file);
  };
  return (
    <tr
      ref={measure}
      {...{ [ROW_ATTRIBUTE]: line }}
      className="pm-library-table__row"
      aria-selected={selected}
      aria-rowindex={line + 2}
      tabIndex={0}
      onClick={() => onSelect(file)}
      onDoubleClick={() => onOpen(file)}
      onKeyDown={onKeyDown}
    >
      <td>
        <span className="pm-library__name">
          <Icon name={look.icon} size={16} className="pm-library__icon" />
          <span className="pm-library__name-text">{file.name || "Untitled file"}</span>
          {agent && <AgentMark size={11} title="Made by an agent" className="pm-library__agent" />}
          <FileMarks file={file} />
        </span>
      </td>
      <td>
        <span className="pm-library__where">
          {!where.wide && <Icon name="lock" size={12} />}
          {where.short}
        </span>
      </td>
      {!compact && <td className="pm-library__by">{by ? ws.displayName(by) : ""}</td>}
      <td className="pm-library-table__num">
        {typeof file.size === "number" ? formatSize(file.size) : ""}
      </td>
      <td className="pm-library__date">
        {sent
          ? shortStamp(typeof file.createdAt === "string" ? file.createdAt : null)
          : "Uploading"}
      </td>
      <td className="pm-library__actions">
        {canShare(file) && (
          <Button
            variant="ghost"
            size="sm"
            onClick={(e) => {
              e.stopPropagation();
              onShareIn(file);
            }}
            onDoubleClick={(e) => e.stopPropagation()}
          >
            Share in…
          </Button>
        )}
      </td>
    </tr>
  );
}
