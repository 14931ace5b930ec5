// A file's discussion: comments in Markdown about its versions, and a box to add one with
// @mention suggestions for the people of its conversation.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
} from "react";
import { shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { IconButton, useToast } from "../../ui";
import type { MentionMember } from "../../composer";
import type { FileRecord } from "../../messages";
import { useFileAccess, useLinksClient, type FileComment } from "../links";
import {
  COMMENT_MAX,
  MENTION_BLUR_MS,
  commentAuthor,
  enterAction,
  insertMention,
  mentionAt,
  mentionChoices,
  mergeComment,
  type MentionAt,
} from "./discussion";
import { errorText } from "./shared";
import { LoadWaiting } from "../LoadWaiting";
import { useLoaded } from "../useLoaded";
import "./detail.css";

export function DiscussionTab({
  file,
  now = () => new Date(),
}: {
  file: FileRecord;
  now?: () => Date;
}) {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useLinksClient();
  const fileId = String(file.id ?? "");
  const current = file.version ?? 1;
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const [mention, setMention] = useState<MentionAt | null>(null);
  const [active, setActive] = useState(0);
  const list = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const blurTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const fetchComments = useCallback(() => client.comments(fileId), [client, fileId]);
  const {
    value: comments,
    error,
    reload: load,
    setValue: setComments,
  } = useLoaded<FileComment[]>(fetchComments);

  const { onWorkspaceEvent } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        if (event.type === "file.changed" && event.fileId === fileId && event.what === "discussion")
          load();
      }),
    [onWorkspaceEvent, fileId, load],
  );
  useEffect(
    () => () => {
      if (blurTimer.current) clearTimeout(blurTimer.current);
    },
    [],
  );

  // The newest comment stays in view.
  useLayoutEffect(() => {
    const el = list.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [comments]);

  const { access } = useFileAccess(file);
  const choices: MentionMember[] = mention
    ? mentionChoices(access.people, ws.me?.id, mention.query)
    : [];

  const readMention = (value: string, caret: number | null) => {
    const at = caret === null ? null : mentionAt(value, caret);
    setMention(at);
    setActive(0);
  };

  const pick = (m: MentionMember) => {
    const el = field.current;
    if (!mention || !el) return;
    const caret = el.selectionStart ?? text.length;
    const next = insertMention(text, mention, caret, m.handle);
    setText(next.text.slice(0, COMMENT_MAX));
    setMention(null);
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(next.caret, next.caret);
    });
  };

  const send = async () => {
    const body = text.trim();
    if (!body || sending) return;
    setSending(true);
    try {
      const made = await client.comment(fileId, body);
      setComments((all) => mergeComment(all ?? [], made));
      setText("");
      setMention(null);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setSending(false);
    }
  };

  const remove = async (comment: FileComment) => {
    try {
      await client.removeComment(fileId, comment.id);
      setComments((all) => (all ?? []).filter((c) => c.id !== comment.id));
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const native = event.nativeEvent;
    if (choices.length > 0 && !native.isComposing && native.keyCode !== 229) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setActive((i) => (i + step + choices.length) % choices.length);
        return;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        event.preventDefault();
        pick(choices[active] ?? choices[0]!);
        return;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        setMention(null);
        return;
      }
    }
    const action = enterAction({
      key: event.key,
      shiftKey: event.shiftKey,
      isComposing: native.isComposing,
      keyCode: native.keyCode,
    });
    if (action === "send") {
      event.preventDefault();
      void send();
    }
  };

  return (
    <div className="pm-discussion">
      <div className="pm-discussion__list" ref={list}>
        {!comments && (
          <LoadWaiting
            block="pm-detail-tab"
            error={error}
            onRetry={load}
            waiting="Loading the discussion…"
          />
        )}
        {comments && comments.length === 0 && (
          <p className="pm-detail-tab__empty">
            No comments yet. Everyone who can open this file sees what's said here.
          </p>
        )}
        {comments?.map((c) => (
          <article key={c.id} className="pm-comment">
            <div className="pm-comment__head">
              <strong className="pm-comment__author">
                {commentAuthor(c.authorId, ws.me?.id, ws.member(c.authorId))}
              </strong>
              <span className="pm-comment__date">{shortStamp(c.createdAt, now())}</span>
              {typeof c.version === "number" && c.version !== current && (
                <span className="pm-comment__version" title="The version it was written about">
                  v{c.version}
                </span>
              )}
              {c.canDelete && (
                <IconButton
                  icon="trash-2"
                  size="sm"
                  label="Delete comment"
                  className="pm-comment__delete"
                  onClick={() => void remove(c)}
                />
              )}
            </div>
            <MarkdownSurface className="pm-comment__body" html={renderBody(c.body)} />
          </article>
        ))}
      </div>
      <div className="pm-discussion__composer">
        {choices.length > 0 && (
          <ul className="pm-mentions" role="listbox" aria-label="People to mention">
            {choices.map((m, i) => (
              <li
                key={m.id}
                role="option"
                aria-selected={i === active}
                className="pm-mentions__item"
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => pick(m)}
              >
                <span className="pm-mentions__name">{m.name}</span>
                <span className="pm-mentions__handle">@{m.handle}</span>
              </li>
            ))}
          </ul>
        )}
        <textarea
          ref={field}
          className="pm-discussion__field"
          aria-label="Comment"
          placeholder="Comment on this file…"
          maxLength={COMMENT_MAX}
          rows={2}
          value={text}
          disabled={sending}
          onChange={(e) => {
            setText(e.target.value);
            readMention(e.target.value, e.target.selectionStart);
          }}
          onSelect={(e) => readMention(e.currentTarget.value, e.currentTarget.selectionStart)}
          onKeyDown={onKeyDown}
          onFocus={() => {
            if (blurTimer.current) clearTimeout(blurTimer.current);
          }}
          onBlur={() => {
            blurTimer.current = setTimeout(() => setMention(null), MENTION_BLUR_MS);
          }}
        />
        <p className="pm-discussion__hint">
          @ to mention someone here · Shift+Enter for a new line
        </p>
      </div>
    </div>
  );
}
