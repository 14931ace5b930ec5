// Picking sessions on one computer: its folders on the left, the chosen folder's sessions (or
// one session's preview) on the right.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Banner, Button, Icon, IconButton, Spinner, Isolate } from "../../../ui";
import { useChatClient } from "../client";
import type { HistoryFolder, HistorySession } from "../types";
import {
  CANT_PICK_TITLE,
  MAX_PICKS,
  RUNTIME_CHIPS,
  canPick,
  dayLabel,
  filterSessions,
  folderCounts,
  folderName,
  homeShort,
  preselectedFolder,
  sessionKey,
  sessionLine,
  sessionTag,
  type ImportComputer,
  type PickedSession,
  type RuntimeChip,
} from "./logic";
import { RuntimeTile } from "./RuntimeTile";
import { SessionPreview } from "./SessionPreview";
import { useLoaded, type Loaded } from "./useLoaded";

export interface PickPaneProps {
  chatId: string;
  computer: ImportComputer;
  agentName: string;
  /** The agent's work folder, which picks the folder shown first. */
  workdir: string | null;
  picks: readonly PickedSession[];
  onToggle(pick: PickedSession): void;
  chip: RuntimeChip;
  onChip(chip: RuntimeChip): void;
  query: string;
  onQuery(query: string): void;
}

export function PickPane(props: PickPaneProps) {
  const { chatId, computer, workdir } = props;
  const client = useChatClient();
  const gatewayId = computer.gateway.id;
  const loadFolders = useCallback(
    () => client.folders(chatId, gatewayId).then((answer) => answer?.folders ?? []),
    [client, chatId, gatewayId],
  );
  const folders = useLoaded(computer.problem ? null : `folders:${gatewayId}`, loadFolders);
  const [chosen, setChosen] = useState<string | null>(null);

  if (computer.problem) {
    return (
      <div className="pm-himport__message">
        <Icon name="monitor-off" size={20} />
        <p>{computer.problem}</p>
      </div>
    );
  }
  if (folders.loaded.state !== "ready") {
    return <Pending loaded={folders.loaded} onRetry={folders.retry} />;
  }
  const list = folders.loaded.value;
  if (list.length === 0) {
    return (
      <div className="pm-himport__message">
        <p>
          No Claude Code or Codex sessions on <Isolate>{computer.gateway.name}</Isolate> yet.
        </p>
      </div>
    );
  }
  const folder =
    (chosen && list.some((f) => f.path === chosen) ? chosen : null) ??
    preselectedFolder(list, workdir)!;
  return (
    <div className="pm-himport__body">
      <FolderList folders={list} chosen={folder} onChoose={setChosen} />
      <Sessions {...props} key={folder} folder={folder} />
    </div>
  );
}

function Pending({ loaded, onRetry }: { loaded: Loaded<unknown>; onRetry(): void }) {
  if (loaded.state === "failed") {
    return (
      <div className="pm-himport__message">
        <Banner
          tone="danger"
          action={
            <Button size="sm" variant="secondary" onClick={onRetry}>
              Try again
            </Button>
          }
        >
          {loaded.error}
        </Banner>
      </div>
    );
  }
  return (
    <div className="pm-himport__message" aria-busy="true">
      <Spinner />
      <span>Loading…</span>
    </div>
  );
}

function FolderList({
  folders,
  chosen,
  onChoose,
}: {
  folders: readonly HistoryFolder[];
  chosen: string;
  onChoose(path: string): void;
}) {
  const now = new Date();
  return (
    <nav className="pm-himport__folders" aria-label="Folders">
      {folders.map((f) => (
        <button
          key={f.path}
          type="button"
          className="pm-himport__folder"
          aria-current={f.path === chosen ? "true" : undefined}
          onClick={() => onChoose(f.path)}
        >
          <span className="pm-himport__folder-name">
            <Icon name="folder" size={14} />
            {folderName(f.path)}
          </span>
          <span className="pm-himport__folder-path">{homeShort(f.path)}</span>
          <span className="pm-himport__folder-meta">
            <span>{folderCounts(f)}</span>
            {f.lastActiveAt && <span>{dayLabel(f.lastActiveAt, now)}</span>}
          </span>
        </button>
      ))}
    </nav>
  );
}

function Sessions({
  chatId,
  computer,
  agentName,
  picks,
  onToggle,
  chip,
  onChip,
  query,
  onQuery,
  folder,
}: PickPaneProps & { folder: string }) {
  const client = useChatClient();
  const gatewayId = computer.gateway.id;
  const loadSessions = useCallback(
    () => client.sessions(chatId, gatewayId, folder).then((answer) => answer?.sessions ?? []),
    [client, chatId, gatewayId, folder],
  );
  const sessions = useLoaded(`sessions:${gatewayId}:${folder}`, loadSessions);
  const [activeKey, setActiveKey] = useState<string | null>(null);
  const [previewing, setPreviewing] = useState<HistorySession | null>(null);
  const [refocus, setRefocus] = useState(false);
  const listRef = useRef<HTMLDivElement>(null);

  // Back from a preview, the keys go on in the list where they left off.
  useEffect(() => {
    if (!refocus || previewing) return;
    listRef.current?.focus();
    setRefocus(false);
  }, [refocus, previewing]);

  const all = sessions.loaded.state === "ready" ? sessions.loaded.value : [];
  const rows = filterSessions(all, chip, query);
  const found = rows.findIndex((s) => sessionKey(s) === activeKey);
  const active = found >= 0 ? found : 0;
  const picked = new Set(picks.map((p) => sessionKey(p.session)));
  const full = picks.length >= MAX_PICKS;
  const label = folderName(folder);

  const toggle = (session: HistorySession) => onToggle({ session, folder });
  const move = (step: number) => {
    if (rows.length === 0) return;
    const next = Math.max(0, Math.min(rows.length - 1, active + step));
    setActiveKey(sessionKey(rows[next]!));
    listRef.current
      ?.querySelector(`[data-index="${next}"]`)
      ?.scrollIntoView?.({ block: "nearest" });
  };
  const preview = (session: HistorySession | undefined) => {
    if (!session) return;
    setActiveKey(sessionKey(session));
    setPreviewing(session);
  };

  const onKey = (e: KeyboardEvent<HTMLElement>, inSearch: boolean) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      move(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "Enter") {
      e.preventDefault();
      preview(rows[active]);
    } else if (e.key === " " && !inSearch) {
      e.preventDefault();
      const row = rows[active];
      if (row) toggle(row);
    }
  };

  if (previewing) {
    return (
      <SessionPreview
        chatId={chatId}
        computer={computer.gateway}
        agentName={agentName}
        session={previewing}
        folder={folder}
        picked={picked.has(sessionKey(previewing))}
        full={full}
        onToggle={() => toggle(previewing)}
        onBack={() => {
          setPreviewing(null);
          setRefocus(true);
        }}
      />
    );
  }

  const filtering = chip !== "all" || query.trim() !== "";
  const activeId = rows[active] ? `pm-himport-${sessionKey(rows[active])}` : undefined;
  return (
    <section className="pm-himport__sessions" aria-label={`Sessions in ${label}`}>
      <div className="pm-himport__bar">
        <div className="pm-chips" role="group" aria-label="Runtime">
          {RUNTIME_CHIPS.map((c) => (
            <button
              key={c.id}
              type="button"
              className="pm-chip"
              aria-pressed={chip === c.id}
              onClick={() => onChip(c.id)}
            >
              {c.label}
            </button>
          ))}
        </div>
        <label className="pm-searchbox">
          <Icon name="search" size={14} />
          <input
            type="search"
            className="pm-searchbox__input"
            placeholder={`Search sessions in ${label}`}
            aria-label={`Search sessions in ${label}`}
            value={query}
            onChange={(e) => onQuery(e.target.value)}
            onKeyDown={(e) => onKey(e, true)}
          />
        </label>
      </div>
      {sessions.loaded.state !== "ready" ? (
        <Pending loaded={sessions.loaded} onRetry={sessions.retry} />
      ) : rows.length === 0 ? (
        <p className="pm-himport__empty">
          {all.length > 0 && filtering
            ? "No sessions here match."
            : "No sessions to import here. Pellmora's own runs are left out: they're in Pellmora already."}
        </p>
      ) : (
        <div
          ref={listRef}
          className="pm-himport__list"
          role="listbox"
          aria-label="Sessions"
          aria-multiselectable="true"
          aria-activedescendant={activeId}
          tabIndex={0}
          onKeyDown={(e) => onKey(e, false)}
        >
          {rows.map((s, i) => {
            const key = sessionKey(s);
            const pickable = canPick(s);
            const tag = sessionTag(s);
            const isPicked = picked.has(key);
            return (
              <div
                key={key}
                id={`pm-himport-${key}`}
                data-index={i}
                className="pm-himport__row"
                role="option"
                aria-selected={isPicked}
                // Not aria-disabled: its preview button stays usable. The title says why.
                data-active={i === active ? "1" : undefined}
                data-dimmed={!pickable ? "1" : undefined}
                title={pickable ? undefined : CANT_PICK_TITLE}
                onClick={() => {
                  setActiveKey(key);
                  toggle(s);
                }}
                onDoubleClick={() => preview(s)}
              >
                <span className="pm-himport__check" aria-hidden="true">
                  {isPicked && <Icon name="check" size={12} />}
                </span>
                <RuntimeTile runtime={s.runtime} />
                <span className="pm-himport__text">
                  <span className="pm-himport__title">{s.title}</span>
                  <span className="pm-himport__meta">{sessionLine(s)}</span>
                </span>
                {tag && (
                  <span className="pm-himport__tag" data-new={s.imported && tag !== "Imported"}>
                    {tag}
                  </span>
                )}
                <IconButton
                  icon="eye"
                  size="sm"
                  label={`Preview ${s.title}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    preview(s);
                  }}
                  onDoubleClick={(e) => e.stopPropagation()}
                />
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
