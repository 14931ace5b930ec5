import type { KeyboardEvent } from "react";
import { formatSize, shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { AgentMark, Button, Icon } from "../../ui";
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
}

export function FilesTable(props: FilesTableProps) {
  const { files, selectedId, compact } = props;
  return (
    <table className="pm-library-table" role="grid" aria-label="Files">
      <thead>
        <tr>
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
      <tbody>
        {files.map((file, i) => (
          <Row
            key={file.id ?? `row-${i}`}
            {...props}
            file={file}
            selected={!!file.id && file.id === selectedId}
          />
        ))}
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
}: FilesTableProps & { file: FileRecord; selected: boolean }) {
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
      className="pm-library-table__row"
      aria-selected={selected}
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
