// The file context: hosts the viewer (with the file's tabs beside it), the composer's finder and
// the "Share in…" dialog, and keeps open files current with the live events.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  FilePickerContext,
  shareFiles,
  type FilePicker,
  type PickedFiles,
} from "../../composer/attachments";
import { hasFeature } from "../../lib/api/features";
import { shortStamp } from "../../lib/dates";
import { useWorkspace, type Conversation, type LiveEvent } from "../../lib/live";
import type { FileRecord, MessageRecord } from "../../messages";
import { sendBus } from "../../shell/bus";
import { useToast } from "../../ui";
import { useFilesClient } from "../client";
import { agentOwnedBy } from "../rules";
import type { FileTab } from "../detail";
import { AttachFinder, FileTabs, FileViewer, ShareInDialog } from "../lazy";
import type { ViewerItem } from "../viewer";
import {
  canShareSource,
  dropFile,
  needsDetails,
  originOf,
  replaceFile,
  shareTargets,
  type Opened,
  type ShareTarget,
  type Source,
} from "./sources";
import { isolated } from "../../lib/bidi";

export interface FileContextValue {
  /** Opens the viewer on `fileId` among `files`; `side` opens that tab of the side panel. */
  open(files: FileRecord[], fileId: string, options?: { side?: FileTab }): void;
  openMessage(message: MessageRecord, files: FileRecord[], file: FileRecord): void;
  /** "Share {what} in…" for these files. */
  shareIn(files: FileRecord[]): void;
}

const NONE: FileContextValue = { open() {}, openMessage() {}, shareIn() {} };
const Context = createContext<FileContextValue>(NONE);

export function useFileContext(): FileContextValue {
  return useContext(Context);
}

export const GONE = "This file was removed, or you can't open it any more.";

interface ViewerState extends Opened {
  side?: FileTab;
  /** Each opening mounts a fresh viewer, so its side panel starts as asked. */
  key: number;
}

interface FinderState {
  max: number;
  resolve: (picked: PickedFiles | null) => void;
}

const idOf = (event: LiveEvent, name = "fileId") =>
  typeof event[name] === "string" && event[name] ? (event[name] as string) : null;

export function FileContextProvider({ children }: { children: ReactNode }) {
  const ws = useWorkspace();
  const client = useFilesClient();
  const toast = useToast();
  const [viewer, setViewer] = useState<ViewerState | null>(null);
  const [sharing, setSharing] = useState<FileRecord[] | null>(null);
  const [finder, setFinder] = useState<FinderState | null>(null);
  const opened = useRef(0);
  const viewerRef = useRef(viewer);
  useEffect(() => {
    viewerRef.current = viewer;
  }, [viewer]);

  const show = useCallback((sources: Source[], fileId: string, side?: FileTab) => {
    const index = sources.findIndex((s) => s.file.id === fileId);
    if (index < 0) return;
    setViewer({ sources, index, side, key: ++opened.current });
  }, []);

  const close = useCallback(() => setViewer(null), []);

  const update = useCallback((file: FileRecord) => {
    setViewer((v) => v && { ...v, ...replaceFile(v, file) });
  }, []);

  const drop = useCallback((fileId: string) => {
    setViewer((v) => {
      const left = v && dropFile(v, fileId);
      return left && v ? { ...v, ...left } : null;
    });
  }, []);

  /** Brings an open file up to date; a file that is gone leaves the viewer. */
  const refreshOpen = useCallback(
    (fileId: string) => {
      if (!viewerRef.current?.sources.some((s) => s.file.id === fileId)) return;
      client.info(fileId).then(
        (file) => (file ? update(file) : drop(fileId)),
        () => {},
      );
    },
    [client, update, drop],
  );

  const openById = useCallback(
    (fileId: string, side?: FileTab) => {
      client.info(fileId).then(
        (file) => (file ? show([{ file }], fileId, side) : toast(GONE, { tone: "danger" })),
        (error: unknown) =>
          toast(error instanceof Error ? error.message : GONE, { tone: "danger" }),
      );
    },
    [client, show, toast],
  );

  const value = useMemo<FileContextValue>(
    () => ({
      open: (files, fileId, options) =>
        show(
          files.map((file) => ({ file })),
          fileId,
          options?.side,
        ),
      openMessage: (message, files, file) =>
        file.id &&
        show(
          files.map((f) => ({ file: f, message })),
          file.id,
        ),
      shareIn: (files) => files.length > 0 && setSharing(files),
    }),
    [show],
  );

  // Live: open files follow their changes; a mention offers to open the discussion.
  const { onWorkspaceEvent, displayName } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        const fileId = idOf(event);
        switch (event.type) {
          case "file.changed":
            if (fileId) refreshOpen(fileId);
            break;
          case "links.changed": {
            // Null means every file's links: the shown one is the one whose count shows.
            const v = viewerRef.current;
            const target = fileId ?? v?.sources[v.index]?.file.id;
            if (target) refreshOpen(target);
            break;
          }
          case "file.removed":
            if (fileId) drop(fileId);
            break;
          case "file.mentioned": {
            if (!fileId) break;
            const name = displayName(idOf(event, "byId"));
            const file = typeof event.fileName === "string" ? event.fileName : "a file";
            toast(isolated`${name} mentioned you on ${file}`, {
              action: "Open",
              onAction: () => openById(fileId, "discussion"),
            });
            break;
          }
        }
      }),
    [onWorkspaceEvent, displayName, refreshOpen, drop, toast, openById],
  );

  // A file opened from a message row learns who shared it, when and where.
  const detailed = useRef(new Set<string>());
  const shownSource = viewer?.sources[viewer.index];
  useEffect(() => {
    const id = shownSource?.file.id;
    if (!shownSource || !id || !needsDetails(shownSource) || detailed.current.has(id)) return;
    detailed.current.add(id);
    client.info(id).then(
      (file) => file && update(file),
      () => {},
    );
  }, [shownSource, client, update]);

  const filesShare = hasFeature({ capabilities: ws.capabilities }, "files-share");
  const { state, conversationTitle, me } = ws;
  const items = useMemo<ViewerItem[]>(() => {
    if (!viewer) return [];
    const where = (c: Conversation | undefined) =>
      c && (c.kind === "room" ? `#${c.name ?? ""}` : conversationTitle(c));
    return viewer.sources.map((source) => {
      const origin = originOf(source);
      const conversation = origin.roomId ? state.conversations.get(origin.roomId) : undefined;
      const { roomId } = origin;
      return {
        file: source.file,
        sharedBy: origin.uploaderId
          ? origin.uploaderId === me?.id
            ? "you"
            : displayName(origin.uploaderId)
          : undefined,
        when: origin.at ? shortStamp(origin.at) : undefined,
        where: where(conversation) || undefined,
        showInConversation: roomId
          ? () => {
              setViewer(null);
              sendBus("pellmora:jump", {
                roomId,
                messageId: origin.messageId,
                parentId: origin.threadRootId,
              });
            }
          : undefined,
        shareIn: canShareSource(source.file, {
          conversation,
          meId: me?.id,
          ownsAgent: agentOwnedBy(state.members, me?.id),
        })
          ? () => setSharing([source.file])
          : undefined,
      };
    });
  }, [viewer, state.conversations, state.members, conversationTitle, displayName, me?.id]);

  const refresh = useCallback(
    async (fileId: string) => {
      const file = await client.info(fileId);
      if (!file) return null;
      update(file);
      return file.url ?? null;
    },
    [client, update],
  );
  const onViewed = useCallback(
    (file: FileRecord) => file.id && void client.view(file.id),
    [client],
  );
  const side = viewer?.side;
  const renderSide = useMemo(
    () =>
      filesShare
        ? (file: FileRecord) => <FileTabs key={file.id} file={file} initial={side} />
        : undefined,
    [filesShare, side],
  );

  // The composer's finder: one at a time; a newer request cancels the older.
  const finderRef = useRef<FinderState | null>(null);
  const picker = useMemo<FilePicker>(
    () => ({
      pick: (max) =>
        new Promise<PickedFiles | null>((resolve) => {
          finderRef.current?.resolve(null);
          finderRef.current = { max, resolve };
          setFinder(finderRef.current);
        }),
      preview: (file) => file.id && show([{ file }], file.id),
    }),
    [show],
  );
  const finishPick = useCallback((picked: PickedFiles | null) => {
    finderRef.current?.resolve(picked);
    finderRef.current = null;
    setFinder(null);
  }, []);
  useEffect(() => () => finderRef.current?.resolve(null), []);

  const targets = useMemo(
    () => (sharing ? shareTargets(state.conversations.values(), conversationTitle) : []),
    [sharing, state.conversations, conversationTitle],
  );
  const shareInto = (target: ShareTarget) => {
    if (sharing) shareFiles(target.id, sharing);
    setSharing(null);
    setViewer(null);
    sendBus("pellmora:open-conversation", { id: target.id });
  };

  return (
    <Context.Provider value={value}>
      <FilePickerContext.Provider value={ws.capabilities.files ? picker : null}>
        {children}
      </FilePickerContext.Provider>
      {finder && (
        <AttachFinder
          max={finder.max}
          onDone={finishPick}
          onPreview={(file) => file.id && show([{ file }], file.id)}
        />
      )}
      {viewer && (
        <FileViewer
          key={viewer.key}
          items={items}
          index={viewer.index}
          onIndexChange={(index) => setViewer((v) => v && { ...v, index })}
          onClose={close}
          refresh={refresh}
          onViewed={onViewed}
          side={renderSide}
          sideOpen={!!viewer.side}
        />
      )}
      {sharing && (
        <ShareInDialog
          count={sharing.length}
          targets={targets}
          onPick={shareInto}
          onClose={() => setSharing(null)}
        />
      )}
    </Context.Provider>
  );
}
