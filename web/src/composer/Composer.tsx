// The box every message, reply and edit is written in: the editor with its suggestions, the
// tools and menus, attachments, previews, slash commands, scheduling and the sending steps.
import type { Editor } from "@tiptap/core";
import { Selection } from "@tiptap/pm/state";
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { classify } from "../commands";
import type { ComposerActions, PollDraft } from "../commands/types";
import { EmojiPicker, NO_FILE_STORAGE } from "../emoji";
import { useLive, useLiveWorkspace } from "../lib/live";
import { errorText } from "../lib/api/errors";
import { Button, IconButton, useWidth, usePopoutDocument } from "../ui";
import { NO_RECORDER, useAttachments, useRecorder, type ClipMode } from "./attachments";
import {
  EditorArea,
  LinkEditor,
  markdownToHtml,
  readDraft,
  setPlainText,
  unescapeMarkdown,
  useComposerEditor,
  writeDraft,
} from "./editor";
import { useSuggestions } from "./suggestions";
import { isShown, isTouchOnly, mayAutofocus } from "./autofocus";
import { ComposerMenu } from "./Menu";
import { CLIP_LABELS, addMenuItems, moreMenuItems } from "./menus";
import { AgentNote, ConfirmBar, EditHints, PreviewsHost, ScheduledNote, SendArea } from "./parts";
import { SchedulePopover } from "./SchedulePopover";
import {
  COMMAND_TAKES_NO_FILES,
  SHARE_WIDER_TITLE,
  roomConfirmCount,
  roomConfirmText,
  sendOutgoing,
  type SendChoices,
} from "./send";
import { ShortcutsDialog } from "./ShortcutsDialog";
import { SlashHost, type SlashHandle } from "./SlashHost";
import { watchSentText } from "./sentText";
import { TextStore } from "./textStore";
import { Toolbar } from "./Toolbar";
import { currentPlatform, readToolbarShown, writeToolbarShown } from "./toolbar";
import type { ComposerProps, MentionMember } from "./types";
import "./composer.css";

export const NARROW_WIDTH = 500;
export const FILES_CANT_BE_SCHEDULED =
  "Files can't be scheduled. Send them now, or remove them to schedule the text.";
export const WRITE_TO_SCHEDULE = "Write something to schedule.";
export const CLIPS_NEED_STORAGE = "Turn on file storage to send clips";
export const POLLS_HERE_ONLY = "Polls are for rooms and direct messages.";
const LAUNCH_MS = 600;
const NO_MEMBERS: readonly MentionMember[] = [];

type OpenMenu = "add" | "more" | "emoji" | "schedule" | "shortcuts" | "link" | null;
type Confirm = { kind: "room"; people: number } | { kind: "wider"; message: string } | null;

/** Whether the text has grown past one and a half lines or one block. */
function looksTall(editor: Editor | null): boolean {
  if (!editor || editor.isDestroyed) return false;
  if (editor.state.doc.childCount > 1) return true;
  const dom = editor.view.dom as HTMLElement;
  const line = parseFloat(getComputedStyle(dom).lineHeight);
  return Number.isFinite(line) && line > 0 && dom.scrollHeight > line * 1.5;
}

/**
 * What the lazy wrapper adds: where the focus was when the composer was asked for, while its
 * chunk was still on its way; taken by the first mount only.
 */
export interface LoadedComposerProps extends ComposerProps {
  focusRequest?: { current: Element | null | undefined };
}

/** One composer. A new draft key builds a fresh one that reads its draft again. */
export function Composer(props: LoadedComposerProps) {
  return <ComposerBox key={props.draftKey ?? ""} {...props} />;
}

function ComposerBox(props: LoadedComposerProps) {
  const {
    placeholder = "Message",
    members = NO_MEMBERS,
    roomMention,
    onSchedule,
    shareTargetId,
    roomId = null,
    wakesAgentId = null,
    wakesName,
    allowAttach = false,
    maxUploadBytes = 0,
    showHints = true,
    defaultText,
    draftKey = null,
    disabled = false,
    autoFocus = false,
    focusKey,
    answeringAgent,
    slash,
    onCreatePoll,
    edit,
    className,
  } = props;
  const editing = !!edit;
  const latest = useRef(props);
  latest.current = props;

  const { doc, win } = usePopoutDocument();
  const rootRef = useRef<HTMLDivElement | null>(null);
  const scheduleAnchor = useRef<HTMLButtonElement>(null);
  const platform = useMemo(currentPlatform, []);
  const storage = useLive((s) => s.workspace?.capabilities?.files !== false);
  const live = useLiveWorkspace();
  const rooms = useSyncExternalStore(live.sync.subscribeMeta, live.sync.getMeta).rooms;
  const recorder = useRecorder();

  const [initial] = useState(() => (defaultText ?? (draftKey ? readDraft(draftKey) : "")) || "");
  const [store] = useState(
    () => new TextStore({ markdown: initial, plain: unescapeMarkdown(initial) }),
  );
  const [hasText, setHasText] = useState(initial.trim() !== "");
  const [expanded, setExpanded] = useState(false);
  const [toolbar, setToolbar] = useState(readToolbarShown);
  const [open, setOpen] = useState<OpenMenu>(null);
  const [error, setError] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<Confirm>(null);
  const [scheduledAt, setScheduledAt] = useState<Date | null>(null);
  const [sending, setSending] = useState(false);
  const [launching, setLaunching] = useState(false);
  const [removed, setRemoved] = useState<string[]>([]);
  const sendingRef = useRef(false);
  const slashRef = useRef<SlashHandle>(null);

  const canSendFiles = !editing && !!props.onSendFiles && allowAttach && !disabled;
  const attachments = useAttachments({
    allowAttach: canSendFiles,
    maxUploadBytes,
    shareTargetId: editing ? null : shareTargetId,
    storage,
    sending,
    enabled: !editing,
  });
  const attachRef = useRef(attachments);
  attachRef.current = attachments;

  const dropRef = attachments.dropProps.ref;
  const rootCallback = useCallback(
    (el: HTMLDivElement | null) => {
      rootRef.current = el;
      dropRef(el);
    },
    [dropRef],
  );

  const width = useWidth(rootRef, () => NARROW_WIDTH + 1);
  const narrow = typeof width === "number" && width < NARROW_WIDTH;

  const editorRef = useRef<Editor | null>(null);
  const submitRef = useRef<() => void>(() => {});
  const suggestionsRef = useRef<ReturnType<typeof useSuggestions> | null>(null);

  const onChange = useCallback(
    (markdown: string, plain: string) => {
      store.set(markdown, plain);
      const { draftKey: key, onTyping } = latest.current;
      if (key) writeDraft(key, markdown);
      const empty = markdown.trim() === "";
      setHasText(!empty);
      // The note about the last scheduled message goes once the next one is being written.
      if (!empty) setScheduledAt(null);
      if (empty) setExpanded(false);
      else setExpanded((was) => was || looksTall(editorRef.current));
      onTyping?.(!empty && !!editorRef.current?.isFocused);
    },
    [store],
  );

  const intercept = useCallback((event: KeyboardEvent) => {
    if (suggestionsRef.current?.onKeyDown(event)) return true;
    if (slashRef.current?.onKeyDown(event)) return true;
    if (event.key === "Escape" && latest.current.edit) {
      latest.current.edit.onCancel();
      return true;
    }
    return false;
  }, []);

  const editor = useComposerEditor({
    initialMarkdown: initial,
    placeholder,
    editable: !disabled,
    onChange,
    keys: {
      send: () => submitRef.current(),
      openLinkEditor: () => setOpen("link"),
      editLast: () => (latest.current.edit ? false : (latest.current.onEditLast?.() ?? false)),
      pasteFiles: (files) => {
        if (!latest.current.edit) attachRef.current.addFiles(files, true);
      },
      pasteFailed: (message) => setError(message),
      intercept: (event) => {
        if (!intercept(event)) return false;
        // What the composer used stays here: an Escape must not also close the thread panel.
        event.preventDefault();
        event.stopPropagation();
        return true;
      },
    },
  });
  editorRef.current = editor;

  const suggestions = useSuggestions(editor, {
    members,
    roomMention: editing ? null : roomMention,
    rooms,
  });
  suggestionsRef.current = suggestions;

  // Blur and leaving stop the typing report.
  useEffect(() => {
    if (!editor) return;
    const blur = () => latest.current.onTyping?.(false);
    editor.on("blur", blur);
    return () => {
      editor.off("blur", blur);
      latest.current.onTyping?.(false);
    };
  }, [editor]);

  // Autofocus on mount and whenever the focus key changes, on the next frame. A composer whose
  // chunk arrived after the user had moved the focus elsewhere leaves it there.
  const { focusRequest } = props;
  useEffect(() => {
    if (!editor || !autoFocus) return;
    const from = focusRequest?.current;
    if (focusRequest) focusRequest.current = undefined;
    const active = doc.activeElement;
    if (from !== undefined && active !== from && active && active !== doc.body) return;
    const frame = win.requestAnimationFrame(() => {
      const root = rootRef.current;
      if (!root || editor.isDestroyed) return;
      const ok = mayAutofocus({
        doc,
        root,
        visible: isShown(root),
        editable: editor.isEditable,
        touchOnly: isTouchOnly(win),
      });
      // Focused here and now: the editor's own focus command waits one more frame, long
      // enough for a dialog opened meanwhile (Ctrl+K) to lose its focus to the composer.
      if (!ok) return;
      editor.commands.command(({ tr }) => {
        tr.setSelection(Selection.atEnd(tr.doc)).scrollIntoView();
        return true;
      });
      editor.view.focus();
    });
    return () => win.cancelAnimationFrame(frame);
  }, [editor, autoFocus, focusKey, doc, win, focusRequest]);

  // Escape or a press outside closes the open menu (dialogs and pop-overs close themselves).
  useEffect(() => {
    if (open !== "add" && open !== "more" && open !== "emoji") return;
    const onDown = (event: Event) => {
      const target = event.target as Element | null;
      if (!target || rootRef.current?.querySelector(".pm-composer__pop")?.contains(target)) return;
      if (target.closest?.(".pm-modal-scrim, .pm-date-pop, [data-menu-toggle]")) return;
      setOpen(null);
    };
    doc.addEventListener("pointerdown", onDown, true);
    return () => doc.removeEventListener("pointerdown", onDown, true);
  }, [open, doc]);

  const clearBox = useCallback(() => {
    editorRef.current?.commands.clearContent(true);
    setRemoved([]);
    attachRef.current.clear();
  }, []);

  const deliver = useCallback(
    async (markdown: string, choices: SendChoices = {}) => {
      const p = latest.current;
      const a = attachRef.current;
      // The @room question comes before anything starts.
      if (!choices.roomConfirmed) {
        const people = roomConfirmCount(markdown, p.roomMention);
        if (people !== null) {
          setConfirm({ kind: "room", people });
          return;
        }
      }
      sendingRef.current = true;
      setSending(true);
      setError(null);
      a.clearError();
      setConfirm(null);
      p.onTyping?.(false);
      setLaunching(true);
      win.setTimeout(() => setLaunching(false), LAUNCH_MS);
      const files = a.outgoing;
      const sent = watchSentText(editorRef.current);
      const outcome = await sendOutgoing(
        {
          text: markdown,
          files,
          existingIds: a.existing.flatMap((f) => (f.id ? [f.id] : [])),
          removedPreviews: removed,
        },
        p,
        {
          ...choices,
          roomConfirmed: true,
          onProgress: files.length ? (f) => a.setProgress(f) : undefined,
        },
      );
      sendingRef.current = false;
      setSending(false);
      attachRef.current.setProgress(null);
      if (outcome.kind === "sent" && !p.edit) sent.remove();
      else sent.keep();
      switch (outcome.kind) {
        case "sent":
          // An edit closes with its row; clearing first would flash an empty box.
          if (!p.edit) {
            setRemoved([]);
            attachRef.current.clear();
          }
          break;
        case "confirm-room":
          setConfirm({ kind: "room", people: outcome.people });
          break;
        case "confirm-wider":
          setConfirm({ kind: "wider", message: outcome.message });
          break;
        case "error":
          setError(outcome.message);
          break;
      }
    },
    [removed, win],
  );

  const pending = useRef<string>("");
  const submit = useCallback(async () => {
    const p = latest.current;
    if (sendingRef.current || p.disabled) return;
    let text = store.get().markdown.trim();
    const a = attachRef.current;
    if (!text && !a.hasAny) return;
    if (p.slash && !p.edit) {
      const read = classify(text);
      if (read.kind === "command") {
        if (a.hasAny) {
          setError(COMMAND_TAKES_NO_FILES);
          return;
        }
        if (await slashRef.current?.submit()) return;
      } else if (read.kind === "escaped") {
        text = read.text.trim();
      }
    }
    pending.current = text;
    await deliver(text);
  }, [deliver, store]);
  submitRef.current = () => void submit();

  const answerConfirm = () => {
    if (!confirm) return;
    const wider = confirm.kind === "wider";
    void deliver(pending.current, { roomConfirmed: true, confirmWider: wider });
  };

  const schedule = async (at: Date) => {
    setOpen(null);
    const text = store.get().markdown.trim();
    const handler = latest.current.onSchedule;
    if (!handler || !text) return;
    setError(null);
    try {
      const result = await handler(text, at);
      if (result === false) return;
      clearBox();
      setScheduledAt(at);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const actions: ComposerActions = useMemo(
    () => ({
      attach: () => {
        const a = attachRef.current;
        if (a.blocked) setError(a.blocked);
        else a.attach();
      },
      clip: (mode: ClipMode) => startClip(mode),
      poll: (draft: PollDraft) => {
        const create = latest.current.onCreatePoll;
        if (create) create(draft);
        else setError(POLLS_HERE_ONLY);
      },
    }),
    // startClip reads everything through refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  function startClip(mode: ClipMode) {
    const a = attachRef.current;
    if (a.blocked) return setError(a.blocked);
    if (!recorder) return setError(NO_RECORDER);
    recorder.record(mode, (clip) => attachRef.current.setClip(clip));
  }

  const toggleToolbar = () => {
    setToolbar((on) => {
      writeToolbarShown(!on);
      return !on;
    });
  };

  const mention = () => {
    const e = editorRef.current;
    if (!e) return;
    const { from } = e.state.selection;
    const before = from > 1 ? e.state.doc.textBetween(from - 1, from, "\n", "\n") : "";
    e.chain()
      .focus()
      .insertContent(before && !/\s/.test(before) ? " @" : "@")
      .run();
  };

  const scheduleReason = attachments.hasAny
    ? FILES_CANT_BE_SCHEDULED
    : !hasText
      ? WRITE_TO_SCHEDULE
      : null;
  const canSchedule = !!onSchedule && !editing;
  // Why clips can't be attached here at all; they also wait while sending or with files.
  const clipReason = canSendFiles ? null : storage ? attachments.blocked : CLIPS_NEED_STORAGE;
  const clipOff = !!clipReason || sending || attachments.hasAny;
  const clipTitle = (label: string) => clipReason ?? (recorder ? label : NO_RECORDER);

  const addItems = addMenuItems({
    blocked: attachments.blocked,
    upload: attachments.upload,
    attach: attachments.attach,
    createPoll: onCreatePoll ? () => onCreatePoll({ question: "", options: [] }) : null,
  });
  const moreItems = moreMenuItems({
    narrow,
    editing,
    toolbarShown: toolbar,
    clip: { off: clipOff, title: clipTitle, start: startClip },
    schedule: canSchedule ? { reason: scheduleReason, open: () => setOpen("schedule") } : undefined,
    emoji: () => setOpen("emoji"),
    mention,
    shortcuts: () => setOpen("shortcuts"),
    toggleToolbar,
  });

  const extrasShown = editing || attachments.hasAny || !!confirm || !!attachments.clip;
  const inline = !expanded && !extrasShown;
  const errorLine = error ?? attachments.error;
  const sendDisabled =
    disabled || sending || (!hasText && !attachments.hasAny) || (editing && !hasText);

  const closeMenu = (refocus: boolean) => {
    setOpen(null);
    if (refocus) editorRef.current?.commands.focus();
  };
  const toggle = (menu: OpenMenu) => setOpen((was) => (was === menu ? null : menu));

  return (
    <div
      ref={rootCallback}
      className={`pm-composer${className ? ` ${className}` : ""}`}
      data-inline={inline || undefined}
      data-narrow={narrow || undefined}
      data-editing={editing || undefined}
      data-drag-over={attachments.dragOver || undefined}
      data-disabled={disabled || undefined}
      onDragOver={attachments.dropProps.onDragOver}
      onDragLeave={attachments.dropProps.onDragLeave}
      onDrop={attachments.dropProps.onDrop}
    >
      {slash && !editing && (
        <SlashHost
          handle={slashRef}
          store={store}
          setup={slash}
          actions={actions}
          replaceText={(markdown) =>
            editorRef.current
              ?.chain()
              .setContent(markdownToHtml(markdown), { emitUpdate: true })
              .focus("end")
              .run()
          }
          putText={(text) => {
            if (editorRef.current) setPlainText(editorRef.current, text);
          }}
          clear={clearBox}
          sendText={(markdown) => {
            pending.current = markdown.trim();
            void deliver(pending.current);
          }}
        />
      )}
      {suggestions.element}
      {confirm && (
        <ConfirmBar
          title={confirm.kind === "wider" ? SHARE_WIDER_TITLE : null}
          text={confirm.kind === "room" ? roomConfirmText(confirm.people) : confirm.message}
          onSend={answerConfirm}
          onCancel={() => setConfirm(null)}
        />
      )}
      {scheduledAt && <ScheduledNote at={scheduledAt} />}
      <div className="pm-composer__box">
        {toolbar && editor && (
          <Toolbar editor={editor} platform={platform} onLink={() => setOpen("link")} />
        )}
        {attachments.chips}
        <div className="pm-composer__body">
          <div className="pm-composer__editor">{editor && <EditorArea editor={editor} />}</div>
          <div className="pm-composer__tools">
            {!editing && (
              <IconButton
                icon="plus"
                label={onCreatePoll ? "Add a file or a poll" : "Add a file"}
                size="sm"
                data-menu-toggle=""
                aria-haspopup="menu"
                aria-expanded={open === "add"}
                onClick={() => toggle("add")}
              />
            )}
            <IconButton
              icon="type"
              label={toolbar ? "Hide formatting" : "Show formatting"}
              size="sm"
              aria-pressed={toolbar}
              // Keep the cursor in the text while switching.
              onMouseDown={(e) => e.preventDefault()}
              onClick={toggleToolbar}
            />
            {!narrow && (
              <>
                <IconButton
                  icon="smile"
                  label="Emoji"
                  size="sm"
                  data-menu-toggle=""
                  aria-expanded={open === "emoji"}
                  onClick={() => toggle("emoji")}
                />
                <IconButton icon="at-sign" label="Mention someone" size="sm" onClick={mention} />
                {!editing && (
                  <>
                    <IconButton
                      icon="mic"
                      label={CLIP_LABELS.voice}
                      title={clipTitle(CLIP_LABELS.voice)}
                      size="sm"
                      disabled={clipOff}
                      onClick={() => startClip("voice")}
                    />
                    <IconButton
                      icon="video"
                      label={CLIP_LABELS.video}
                      title={clipTitle(CLIP_LABELS.video)}
                      size="sm"
                      disabled={clipOff}
                      onClick={() => startClip("video")}
                    />
                  </>
                )}
              </>
            )}
            <IconButton
              icon="ellipsis"
              label="More"
              size="sm"
              data-menu-toggle=""
              aria-haspopup="menu"
              aria-expanded={open === "more"}
              onClick={() => toggle("more")}
            />
            {editing ? (
              <span className="pm-composer__edit-actions">
                <Button size="sm" variant="ghost" onClick={() => edit?.onCancel()}>
                  Cancel
                </Button>
                <Button size="sm" disabled={sendDisabled} onClick={() => void submit()}>
                  Save
                </Button>
              </span>
            ) : (
              <SendArea
                store={store}
                members={members}
                answeringAgent={answeringAgent}
                wakesName={wakesName}
                showHints={showHints}
                editing={false}
                sendDisabled={sendDisabled}
                launching={launching}
                onSend={() => void submit()}
                schedule={
                  canSchedule
                    ? {
                        reason: scheduleReason,
                        open: open === "schedule",
                        anchor: scheduleAnchor,
                        onToggle: () => toggle("schedule"),
                      }
                    : undefined
                }
              />
            )}
          </div>
          {(open === "add" || open === "more" || open === "emoji") && (
            <div className="pm-composer__pop">
              {open === "add" && (
                <ComposerMenu
                  label={onCreatePoll ? "Add a file or a poll" : "Add a file"}
                  items={addItems}
                  onClose={closeMenu}
                />
              )}
              {open === "more" && (
                <ComposerMenu label="More" items={moreItems} onClose={closeMenu} />
              )}
              {open === "emoji" && (
                <EmojiPicker
                  onPick={(emoji) => {
                    setOpen(null);
                    editorRef.current?.chain().focus().insertContent(emoji).run();
                  }}
                  onClose={() => {
                    setOpen(null);
                    editorRef.current?.commands.focus();
                  }}
                  canAdd={false}
                  addReason={NO_FILE_STORAGE}
                />
              )}
            </div>
          )}
        </div>
        {attachments.dropOverlay}
      </div>
      {!editing && (
        <PreviewsHost
          store={store}
          removed={removed}
          onRemove={(url) => setRemoved((r) => [...r, url])}
        />
      )}
      {(roomId || wakesAgentId) && !editing && (
        <AgentNote store={store} members={members} roomId={roomId} wakesAgentId={wakesAgentId} />
      )}
      {errorLine && (
        <div className="pm-composer__error" role="alert">
          {errorLine}
        </div>
      )}
      {editing && showHints && <EditHints />}
      {open === "link" && editor && (
        <LinkEditor
          editor={editor}
          onClose={() => {
            setOpen(null);
            editor.commands.focus();
          }}
        />
      )}
      {open === "schedule" && (
        <SchedulePopover
          anchor={scheduleAnchor.current ? scheduleAnchor : rootRef}
          onPick={(at) => void schedule(at)}
          onClose={() => setOpen(null)}
        />
      )}
      {open === "shortcuts" && (
        <ShortcutsDialog platform={platform} onClose={() => setOpen(null)} />
      )}
    </div>
  );
}
