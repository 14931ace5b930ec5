// "Attach a file": the composer's finder for files already in the workspace, or new ones from
// this computer.
import { useRef, useState, type KeyboardEvent } from "react";
import { chooseFiles, type PickedFiles } from "../../composer/attachments";
import { useWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { Button, Icon, IconButton, Modal, Select } from "../../ui";
import { useFilesClient } from "../client";
import { fileLook } from "../rules";
import { useCanShare, useShortAccess } from "../page/access";
import { useDebounced } from "../page/debounce";
import { usePagedFiles } from "../page/paged";
import { ListBody } from "../page/ListBody";
import {
  FINDER_MARGIN,
  FINDER_SEARCH_MS,
  FINDER_SORTS,
  WHOSE,
  categoryEntries,
  finderEmptyText,
  finderParams,
  limitText,
  rowLine,
  toggleChoice,
  type CategoryId,
  type FinderSort,
  type WhoseId,
} from "./model";
import "./finder.css";

export interface AttachFinderProps {
  /** The most files the message can still take. */
  max: number;
  onDone: (picked: PickedFiles | null) => void;
  onPreview?: (file: FileRecord) => void;
}

export function AttachFinder({ max, onDone, onPreview }: AttachFinderProps) {
  const ws = useWorkspace();
  const source = useFilesClient();
  const shortAccess = useShortAccess();
  const canShare = useCanShare();
  const [category, setCategory] = useState<CategoryId>("all");
  const [whose, setWhose] = useState<WhoseId>("all");
  const [sort, setSort] = useState<FinderSort>("viewed");
  const [text, setText] = useState("");
  const q = useDebounced(text, FINDER_SEARCH_MS);
  const [chosen, setChosen] = useState<FileRecord[]>([]);
  const [full, setFull] = useState(false);
  const [active, setActive] = useState(0);
  const search = useRef<HTMLInputElement>(null);
  const scroller = useRef<HTMLDivElement>(null);

  const filters = { category, whose, sort, q };
  const params = finderParams(filters);
  const { list, state } = usePagedFiles(JSON.stringify(params), (cursor) =>
    source.list(cursor ? { ...params, cursor } : params),
  );
  const rows = state.files;
  const cursor = Math.min(active, Math.max(0, rows.length - 1));
  const now = new Date();

  // Who may share a file the viewer can't: its uploader, or the owner of the agent that made it.
  const sharer = (file: FileRecord) => {
    const by = typeof file.uploadedBy === "string" ? file.uploadedBy : null;
    if (!by) return "";
    const owner = ws.member(by)?.agent?.ownerMemberId;
    return ws.displayName(owner ?? by);
  };
  const toggle = (file: FileRecord) => {
    if (!canShare(file)) return;
    const next = toggleChoice(chosen, file, max);
    setChosen(next.chosen);
    setFull(next.full);
  };
  const insert = (files: FileRecord[]) => {
    if (files.length > 0) onDone({ files, uploads: [] });
  };
  const upload = async () => {
    const uploads = await chooseFiles();
    if (uploads.length > 0) onDone({ files: [], uploads });
  };

  const onListKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const row = rows[cursor];
    switch (e.key) {
      case "ArrowDown":
      case "ArrowUp": {
        e.preventDefault();
        const step = e.key === "ArrowDown" ? 1 : -1;
        const next = Math.max(0, Math.min(rows.length - 1, cursor + step));
        setActive(next);
        scroller.current
          ?.querySelector(`[data-index="${next}"]`)
          ?.scrollIntoView?.({ block: "nearest" });
        return;
      }
      case " ":
        e.preventDefault();
        if (row) toggle(row);
        return;
      case "Enter":
        e.preventDefault();
        if (chosen.length > 0) insert(chosen);
        else if (row && canShare(row)) insert([row]);
        return;
    }
    // A letter typed in the list goes on in the search.
    if (e.key.length === 1 && /\S/.test(e.key)) {
      e.preventDefault();
      setText((t) => t + e.key);
      search.current?.focus();
    }
  };

  const categories = categoryEntries(state.first?.categories, category);
  return (
    <Modal
      onClose={() => onDone(null)}
      header="Attach a file"
      width={880}
      className="pm-finder"
      footer={
        <>
          <Button variant="secondary" icon="upload" onClick={() => void upload()}>
            Upload
          </Button>
          <span className="pm-finder__spacer" />
          {full && (
            <span className="pm-finder__limit" role="status">
              {limitText(max)}
            </span>
          )}
          <Button variant="ghost" onClick={() => onDone(null)}>
            Cancel
          </Button>
          <Button variant="primary" disabled={chosen.length === 0} onClick={() => insert(chosen)}>
            {chosen.length > 0 ? `Insert (${chosen.length})` : "Insert"}
          </Button>
        </>
      }
    >
      <div className="pm-finder__body">
        <nav className="pm-finder__categories" aria-label="Categories">
          {categories.map((c) => (
            <button
              key={c.id}
              type="button"
              className="pm-finder__category"
              aria-current={c.id === category ? "true" : undefined}
              onClick={() => setCategory(c.id)}
            >
              <span>{c.label}</span>
              <span className="pm-finder__category-count">{c.count}</span>
            </button>
          ))}
        </nav>
        <div className="pm-finder__main">
          <div className="pm-finder__bar">
            <div className="pm-finder__chips" role="group" aria-label="Whose files">
              {WHOSE.map((w) => (
                <button
                  key={w.id}
                  type="button"
                  className="pm-chip"
                  aria-pressed={whose === w.id}
                  onClick={() => setWhose(w.id)}
                >
                  {w.label}
                </button>
              ))}
            </div>
            <Select
              aria-label="Sort"
              className="pm-finder__sort"
              options={FINDER_SORTS}
              value={sort}
              onChange={(e) => setSort(e.target.value as FinderSort)}
            />
          </div>
          <label className="pm-searchbox pm-library__search">
            <Icon name="search" size={14} />
            <input
              ref={search}
              className="pm-searchbox__input"
              type="search"
              placeholder="Search files"
              aria-label="Search files"
              value={text}
              onChange={(e) => setText(e.target.value)}
            />
          </label>
          <div className="pm-finder__scroll" ref={scroller}>
            <ListBody
              list={list}
              state={state}
              empty={finderEmptyText(filters)}
              root={scroller}
              margin={FINDER_MARGIN}
            >
              <div
                className="pm-finder__list"
                role="listbox"
                aria-label="Files"
                aria-multiselectable="true"
                aria-activedescendant={
                  rows[cursor]?.id ? `pm-finder-${rows[cursor].id}` : undefined
                }
                tabIndex={0}
                onKeyDown={onListKey}
              >
                {rows.map((file, i) => {
                  const allowed = canShare(file);
                  const picked = chosen.some((f) => f.id === file.id);
                  const by = typeof file.uploadedBy === "string" ? file.uploadedBy : null;
                  const who = by && by === ws.me?.id ? "You" : ws.displayName(by);
                  const access = shortAccess(file);
                  return (
                    <div
                      key={file.id ?? i}
                      id={file.id ? `pm-finder-${file.id}` : undefined}
                      data-index={i}
                      className="pm-finder__row"
                      role="option"
                      aria-selected={picked}
                      aria-disabled={!allowed || undefined}
                      data-active={i === cursor ? "1" : undefined}
                      onClick={() => {
                        setActive(i);
                        toggle(file);
                      }}
                      onDoubleClick={() => allowed && insert([file])}
                    >
                      <span className="pm-finder__check" aria-hidden="true">
                        {picked && <Icon name="check" size={12} />}
                      </span>
                      <Thumbnail file={file} />
                      <span className="pm-finder__text">
                        <span className="pm-finder__name">{file.name || "Untitled file"}</span>
                        <span className="pm-finder__meta">
                          {rowLine(file, who, access.where, now)}
                        </span>
                        {!allowed && sharer(file) && (
                          <span className="pm-finder__why">
                            Only {sharer(file)} can share this outside its conversation
                          </span>
                        )}
                      </span>
                      {!access.wide && (
                        <span className="pm-finder__pill">
                          <Icon name="lock" size={11} />
                          {access.short}
                        </span>
                      )}
                      {onPreview && (
                        <IconButton
                          icon="eye"
                          label={`Preview ${file.name ?? "the file"}`}
                          size="sm"
                          onClick={(e) => {
                            e.stopPropagation();
                            onPreview(file);
                          }}
                        />
                      )}
                    </div>
                  );
                })}
              </div>
            </ListBody>
          </div>
        </div>
      </div>
    </Modal>
  );
}

/** The file's picture, or its icon when it has none or the picture fails. */
function Thumbnail({ file }: { file: FileRecord }) {
  const [failed, setFailed] = useState(false);
  const url = typeof file.thumbnailUrl === "string" && file.thumbnailUrl ? file.thumbnailUrl : null;
  return (
    <span className="pm-finder__thumb">
      {url && !failed ? (
        <img src={url} alt="" loading="lazy" onError={() => setFailed(true)} />
      ) : (
        <Icon name={fileLook(file).icon} size={18} />
      )}
    </span>
  );
}
