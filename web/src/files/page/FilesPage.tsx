// The Files page: every file the viewer can open, or one conversation's, with filters, search,
// pages behind a cursor, live updates, and the detail panel of the selected file beside it.
import { useCallback, useMemo, useRef, useState } from "react";
import { MAX_FILES, TOO_MANY_FILES, chooseFiles } from "../../composer/attachments";
import { useWorkspace, type Conversation } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { Button, Icon, PaneHeader, useToast } from "../../ui";
import { useFilesClient } from "../client";
import { useFileContext } from "../context";
import { useCanShare, useShortAccess } from "./access";
import { useDebounced } from "./debounce";
import { DetailSide } from "./DetailSide";
import { FilesFilters } from "./FilesFilters";
import { FilesTable } from "./FilesTable";
import {
  PAGE_MARGIN,
  SEARCH_DELAY_MS,
  emptyText,
  pageParams,
  pageSubtitle,
  sharedToast,
  type ChipId,
  type SortId,
  type TypeId,
} from "./model";
import { NoStorage } from "./NoStorage";
import { usePagedFiles } from "./paged";
import { ListBody } from "./ListBody";
import { useLiveFiles } from "./useLiveFiles";
import "./page.css";

export { useFilesCount } from "./count";

export interface FilesPageProps {
  /** Scope to one conversation (from "pellmora:open-files"); null for the whole workspace. */
  roomId: string | null;
  /** "Show all files": leave the conversation scope. */
  onShowAll: () => void;
  compact?: boolean;
}

export function FilesPage({ roomId, onShowAll, compact = false }: FilesPageProps) {
  const ws = useWorkspace();
  if (!ws.capabilities.files) return <NoStorage owner={ws.me?.role === "owner"} />;
  // A new scope starts afresh: its own filters, selection and list.
  return <Library key={roomId ?? ""} roomId={roomId} onShowAll={onShowAll} compact={compact} />;
}

/** "#design" for a room, the conversation's title otherwise. */
function placeName(c: Conversation, title: string): string {
  return c.kind === "room" ? `#${c.name ?? ""}` : title;
}

function Library({ roomId, onShowAll, compact }: Required<FilesPageProps>) {
  const ws = useWorkspace();
  const toast = useToast();
  const files = useFileContext();
  const source = useFilesClient();
  const shortAccess = useShortAccess();
  const [chip, setChip] = useState<ChipId>("all");
  const [type, setType] = useState<TypeId>("any");
  const [sort, setSort] = useState<SortId>("newest");
  const [text, setText] = useState("");
  const q = useDebounced(text, SEARCH_DELAY_MS);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const scroller = useRef<HTMLDivElement>(null);

  const filters = { chip, type, sort, q };
  const params = pageParams(filters, { roomId, meId: ws.me?.id });
  const key = JSON.stringify(params);
  const { list, state } = usePagedFiles(key, (cursor) =>
    source.list(cursor ? { ...params, cursor } : params),
  );
  const close = useCallback(() => setSelectedId(null), []);
  useLiveFiles({ list, source, roomId, onRemoved: (id) => id === selectedId && close() });

  const conversation = roomId
    ? (ws.state.conversations.get(roomId) ?? ws.state.archived.get(roomId))
    : undefined;
  const where = conversation ? placeName(conversation, ws.conversationTitle(conversation)) : null;
  const workspaceName = ws.state.workspace?.name ?? "";
  const counts = state.first?.counts;
  const total = typeof counts?.all === "number" ? counts.all : null;

  const canShare = useCanShare();
  const rows = state.files;
  const selected = useMemo(() => rows.find((f) => f.id === selectedId) ?? null, [rows, selectedId]);

  const upload = async () => {
    if (!roomId) {
      toast("Pick a room or conversation to upload to");
      return;
    }
    const chosen = await chooseFiles();
    if (chosen.length === 0) return;
    if (chosen.length > MAX_FILES) {
      toast(TOO_MANY_FILES, { tone: "danger" });
      return;
    }
    try {
      await ws.sendFiles(roomId, chosen, "");
      toast(sharedToast(chosen), { tone: "ok" });
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
    }
  };

  const title = where ? `Files in ${where}` : "Files";
  const subtitle = total === null ? undefined : pageSubtitle(total, roomId ? null : workspaceName);
  const actions = (
    <>
      {roomId && (
        <Button variant="secondary" size="sm" onClick={onShowAll}>
          Show all files
        </Button>
      )}
      <Button variant="primary" size="sm" icon="upload" onClick={() => void upload()}>
        Upload
      </Button>
    </>
  );

  return (
    <DetailSide file={selected} compact={compact} onClose={close}>
      <main className="pm-main pm-library" aria-label={title}>
        <PaneHeader
          glyph={<Icon name="folder" size={18} />}
          title={title}
          subtitle={subtitle}
          back={
            roomId && where
              ? {
                  label: `Back to ${where}`,
                  onClick: () => sendBus("pellmora:open-conversation", { id: roomId }),
                }
              : undefined
          }
          actions={actions}
        />
        <div className="pm-library__scroll" ref={scroller}>
          <FilesFilters
            scoped={!!roomId}
            chip={chip}
            onChip={setChip}
            counts={counts}
            type={type}
            onType={setType}
            sort={sort}
            onSort={setSort}
            text={text}
            onText={setText}
          />
          <ListBody
            list={list}
            state={state}
            empty={emptyText(filters, !!roomId)}
            root={scroller}
            margin={PAGE_MARGIN}
          >
            <FilesTable
              scroller={scroller}
              files={rows}
              selectedId={selectedId}
              // The docked detail panel leaves no room for the "By" column.
              compact={compact || !!selected}
              access={shortAccess}
              canShare={canShare}
              onSelect={(file) => setSelectedId(file.id ?? null)}
              onOpen={(file) => file.id && files.open([...rows], file.id)}
              onShareIn={(file) => files.shareIn([file])}
            />
          </ListBody>
          {chip !== "mine" && (
            <p className="pm-library__note">
              Files in conversations you're not part of stay hidden, even from owners.
            </p>
          )}
        </div>
      </main>
    </DetailSide>
  );
}
