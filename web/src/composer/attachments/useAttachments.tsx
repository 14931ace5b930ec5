// A composer's attachments: new files (read into memory first), files already in the
// workspace, or one clip; the upload progress while sending; drops, pastes and shares.
import {
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type DragEvent,
  type ReactNode,
} from "react";
import type { FileRecord } from "../../messages";
import { onBus } from "../../shell/bus";
import { AttachmentChips, type NewAttachment } from "./Chips";
import { useFilePicker, useRecorder, type ClipMode } from "./context";
import { FILES_DROPPED_EVENT, takesDrop, type FilesDropped } from "./drop";
import {
  CLIP_ALONE,
  MAX_FILES,
  TOO_MANY_FILES,
  attachBlock,
  isOverLimit,
  isPictureFile,
  namePasted,
  overLimitText,
  readIntoMemory,
  unreadableText,
} from "./rules";
import { SHARE_FILES_EVENT, takeSharedFiles } from "./shareQueue";
import "./attachments.css";

export interface AttachmentOptions {
  /** Sending files is possible here (on send files given, attaching allowed, not disabled). */
  allowAttach: boolean;
  /** 0 means no limit. */
  maxUploadBytes: number;
  /** Files shared into this composer arrive under this id. */
  shareTargetId?: string | null;
  /** The workspace has file storage (decides why attaching is off). Default true. */
  storage?: boolean;
  /** While a send runs, chips can't be removed. */
  sending?: boolean;
  /** False for composers without attachments (edits): no drops or shares are taken. */
  enabled?: boolean;
  /** For tests. */
  now?: () => Date;
}

export interface UploadState {
  files: number;
  fraction: number;
}

export interface Attachments {
  /** New files, in the order they go into the form. */
  files: File[];
  existing: FileRecord[];
  clip: File | null;
  /** What goes to "on send files": the clip alone, else the new files. */
  outgoing: File[];
  error: string | null;
  /** Why attaching is off here, or null. */
  blocked: string | null;
  /** Files still being read into memory. */
  reading: boolean;
  addFiles(files: File[], pasted?: boolean): void;
  addExisting(records: readonly FileRecord[]): void;
  setClip(clip: File | null): void;
  remove(id: string): void;
  clear(): void;
  clearError(): void;
  /** Opens the workspace finder when one is mounted, else the system file chooser. */
  attach(): void;
  /** Opens the system file chooser. */
  upload(): void;
  progress: UploadState | null;
  setProgress(fraction: number | null): void;
  chips: ReactNode;
  /** "Drop to attach" (or why not) while files are dragged over the composer. */
  dropOverlay: ReactNode;
  dropProps: {
    ref: (element: HTMLElement | null) => void;
    onDragOver(event: DragEvent): void;
    onDragLeave(event: DragEvent): void;
    onDrop(event: DragEvent): void;
  };
  dragOver: boolean;
  hasAny: boolean;
}

interface Held {
  files: NewAttachment[];
  existing: FileRecord[];
  clip: NewAttachment | null;
  error: string | null;
  progress: UploadState | null;
  /** Slots taken by files still being read. */
  pending: number;
  /** Bumped by clear(), so reads that finish afterwards are dropped. */
  generation: number;
}

let nextId = 0;
const newId = () => `new-${++nextId}`;

function carriesFiles(event: DragEvent): boolean {
  return !!event.dataTransfer && [...event.dataTransfer.types].includes("Files");
}

function clipMode(file: File): ClipMode {
  const kind = (file as File & { clip?: { kind?: string } }).clip?.kind;
  return kind === "video_clip" ? "video" : "voice";
}

/** Opens the system's file chooser for several files. */
export function chooseFiles(doc: Document = document): Promise<File[]> {
  return new Promise((resolve) => {
    const input = doc.createElement("input");
    input.type = "file";
    input.multiple = true;
    input.addEventListener("change", () => resolve([...(input.files ?? [])]), { once: true });
    input.addEventListener("cancel", () => resolve([]), { once: true });
    input.click();
  });
}

export function useAttachments(options: AttachmentOptions): Attachments {
  const {
    allowAttach,
    maxUploadBytes,
    shareTargetId = null,
    storage = true,
    sending = false,
    enabled = true,
  } = options;
  const held = useRef<Held>({
    files: [],
    existing: [],
    clip: null,
    error: null,
    progress: null,
    pending: 0,
    generation: 0,
  });
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const [dragOver, setDragOver] = useState(false);
  const root = useRef<HTMLElement | null>(null);
  const picker = useFilePicker();
  const recorder = useRecorder();
  const blocked = attachBlock(allowAttach, storage);

  // Read through refs: callbacks stay stable while the settings change under them.
  const settings = useRef({ blocked, maxUploadBytes, now: options.now });
  settings.current = { blocked, maxUploadBytes, now: options.now };

  const update = useCallback((change: (h: Held) => void) => {
    change(held.current);
    rerender();
  }, []);

  const revoke = (item: NewAttachment | null) => {
    if (item?.thumb) URL.revokeObjectURL(item.thumb);
  };

  const addFiles = useCallback(
    (offered: File[], pasted = false) => {
      const { blocked: reason, maxUploadBytes: limit, now } = settings.current;
      if (offered.length === 0) return;
      if (reason) return update((s) => void (s.error = reason));
      if (held.current.clip) return update((s) => void (s.error = CLIP_ALONE));
      const named = pasted ? namePasted(offered, now?.() ?? new Date()) : offered;
      const oversize = named.filter((f) => isOverLimit(f, limit));
      let queue = named.filter((f) => !isOverLimit(f, limit));
      const unreadable: string[] = [];
      const generation = held.current.generation;
      const gone = () => held.current.generation !== generation;
      // A file counts once it has been read: one that can't be read frees its place for the
      // next in line. Places taken by reads in flight count too, so quick adds can't pass ten.
      const run = async () => {
        for (;;) {
          const s = held.current;
          const room = MAX_FILES - s.files.length - s.existing.length - s.pending;
          if (queue.length === 0 || room <= 0) break;
          const batch = queue.slice(0, room);
          queue = queue.slice(room);
          s.pending += batch.length;
          rerender();
          const read = await Promise.all(batch.map(readIntoMemory));
          if (gone()) return;
          s.pending -= batch.length;
          read.forEach((copy, i) => {
            if (!copy) return void unreadable.push(batch[i]!.name);
            const thumb = isPictureFile(copy) ? URL.createObjectURL(copy) : null;
            s.files = [...s.files, { id: newId(), file: copy, thumb }];
          });
        }
        const messages: string[] = [];
        if (oversize.length)
          messages.push(
            overLimitText(
              oversize.map((f) => f.name),
              limit,
            ),
          );
        if (queue.length) messages.push(TOO_MANY_FILES);
        if (unreadable.length) messages.push(unreadableText(unreadable));
        update((s) => void (s.error = messages.length ? messages.join(" ") : null));
      };
      void run();
    },
    [update],
  );

  const addExisting = useCallback(
    (records: readonly FileRecord[]) => {
      if (records.length === 0) return;
      const reason = settings.current.blocked;
      if (reason) return update((s) => void (s.error = reason));
      update((s) => {
        if (s.clip) {
          s.error = CLIP_ALONE;
          return;
        }
        const known = new Set(s.existing.map((f) => f.id));
        let room = MAX_FILES - s.files.length - s.existing.length - s.pending;
        let capped = false;
        const added: FileRecord[] = [];
        for (const record of records) {
          if (!record.id || known.has(record.id)) continue;
          if (room <= 0) {
            capped = true;
            continue;
          }
          known.add(record.id);
          added.push(record);
          room -= 1;
        }
        s.existing = [...s.existing, ...added];
        s.error = capped ? TOO_MANY_FILES : null;
      });
    },
    [update],
  );

  const setClip = useCallback(
    (clip: File | null) =>
      update((s) => {
        // A clip goes out on its own: it replaces everything else.
        for (const item of s.files) revoke(item);
        revoke(s.clip);
        s.files = [];
        s.existing = [];
        s.clip = clip ? { id: newId(), file: clip, thumb: null } : null;
        s.error = null;
        s.generation += 1;
        s.pending = 0;
      }),
    [update],
  );

  const remove = useCallback(
    (id: string) =>
      update((s) => {
        if (s.clip?.id === id) {
          revoke(s.clip);
          s.clip = null;
          return;
        }
        const item = s.files.find((f) => f.id === id);
        if (item) {
          revoke(item);
          s.files = s.files.filter((f) => f !== item);
          return;
        }
        s.existing = s.existing.filter((f) => f.id !== id);
      }),
    [update],
  );

  const clear = useCallback(
    () =>
      update((s) => {
        for (const item of s.files) revoke(item);
        revoke(s.clip);
        s.files = [];
        s.existing = [];
        s.clip = null;
        s.error = null;
        s.progress = null;
        s.pending = 0;
        s.generation += 1;
      }),
    [update],
  );

  const clearError = useCallback(() => update((s) => void (s.error = null)), [update]);

  const setProgress = useCallback(
    (fraction: number | null) =>
      update((s) => {
        const count = s.clip ? 1 : s.files.length;
        s.progress = fraction === null ? null : { files: count, fraction };
      }),
    [update],
  );

  const upload = useCallback(() => {
    const reason = settings.current.blocked;
    if (reason) return update((s) => void (s.error = reason));
    void chooseFiles().then((files) => addFiles(files));
  }, [addFiles, update]);

  const attach = useCallback(() => {
    const reason = settings.current.blocked;
    if (reason) return update((s) => void (s.error = reason));
    if (!picker) return upload();
    const h = held.current;
    const remaining = Math.max(0, MAX_FILES - h.files.length - h.existing.length - h.pending);
    void picker.pick(remaining).then((picked) => {
      if (!picked) return;
      if (picked.uploads.length) addFiles(picked.uploads);
      if (picked.files.length) addExisting(picked.files);
    });
  }, [picker, upload, addFiles, addExisting, update]);

  // Files shared into this composer: those queued before it opened, then each share event.
  useEffect(() => {
    if (!enabled || !shareTargetId) return;
    const take = () => addExisting(takeSharedFiles(shareTargetId));
    take();
    return onBus<unknown>(SHARE_FILES_EVENT, (target) => {
      if (target === shareTargetId) take();
    });
  }, [enabled, shareTargetId, addExisting]);

  // Files dropped anywhere in this composer's part of the window.
  useEffect(() => {
    if (!enabled) return;
    return onBus<FilesDropped>(FILES_DROPPED_EVENT, (drop) => {
      const element = root.current;
      if (!drop || !element || !takesDrop(element, drop, window.innerHeight)) return;
      drop.taken = true;
      addFiles(drop.files);
    });
  }, [enabled, addFiles]);

  // Thumbnails go with the composer.
  useEffect(
    () => () => {
      const h = held.current;
      for (const item of h.files) revoke(item);
      revoke(h.clip);
    },
    [],
  );

  const dropProps = useMemo(
    () => ({
      ref: (element: HTMLElement | null) => {
        root.current = element;
      },
      onDragOver: (event: DragEvent) => {
        if (!enabled || !carriesFiles(event)) return;
        event.preventDefault();
        setDragOver(true);
      },
      onDragLeave: (event: DragEvent) => {
        const next = event.relatedTarget;
        if (next instanceof Node && root.current?.contains(next)) return;
        setDragOver(false);
      },
      onDrop: (event: DragEvent) => {
        setDragOver(false);
        if (!enabled || !carriesFiles(event)) return;
        event.preventDefault();
        addFiles([...(event.dataTransfer.files ?? [])]);
      },
    }),
    [enabled, addFiles],
  );

  const h = held.current;
  const recordAgain =
    recorder && h.clip
      ? () => {
          const mode = clipMode(h.clip!.file);
          recorder.record(mode, (clip) => setClip(clip));
        }
      : undefined;
  const chips =
    h.files.length || h.existing.length || h.clip ? (
      <AttachmentChips
        files={h.files}
        existing={h.existing}
        clip={h.clip}
        progress={h.progress}
        sending={sending}
        onRemove={remove}
        onPreview={picker?.preview}
        onRecordAgain={recordAgain}
      />
    ) : null;

  return {
    files: h.files.map((f) => f.file),
    existing: h.existing,
    clip: h.clip?.file ?? null,
    outgoing: h.clip ? [h.clip.file] : h.files.map((f) => f.file),
    error: h.error,
    blocked,
    reading: h.pending > 0,
    addFiles,
    addExisting,
    setClip,
    remove,
    clear,
    clearError,
    attach,
    upload,
    progress: h.progress,
    setProgress,
    chips,
    dropOverlay: dragOver ? (
      <div className={`pm-composer__drop${blocked ? " pm-composer__drop--off" : ""}`}>
        {blocked ?? "Drop to attach"}
      </div>
    ) : null,
    dropProps,
    dragOver,
    hasAny: h.files.length + h.existing.length > 0 || !!h.clip,
  };
}
