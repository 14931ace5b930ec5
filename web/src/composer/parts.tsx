// The pieces of the composer that follow the text: each subscribes to the text store, so a
// keystroke re-renders these and leaves the rest of the composer alone.
import { useEffect, useState, type RefObject } from "react";
import type { Api } from "../lib/api/client";
import { hasFeature } from "../lib/api/features";
import { useLive, useLiveWorkspace } from "../lib/live";
import { schedulePhrase } from "../lib/dates";
import { sendBus } from "../shell/bus";
import { Button, Icon, IconButton } from "../ui";
import { ComposerPreviews } from "./previews";
import { DisclosureCache, disclosureLine, type Disclosure } from "./disclosure";
import { composerHints, mentionedMembers } from "./hints";
import { useComposerText, type TextStore } from "./textStore";
import type { AnsweringAgent, MentionMember } from "./types";

export interface SendAreaProps {
  store: TextStore;
  members: readonly MentionMember[];
  answeringAgent: AnsweringAgent | null | undefined;
  wakesName: string | null | undefined;
  showHints: boolean;
  editing: boolean;
  sendDisabled: boolean;
  launching: boolean;
  onSend: () => void;
  /** The chevron beside send; absent when scheduling isn't offered. */
  schedule?: {
    reason: string | null;
    open: boolean;
    anchor: RefObject<HTMLButtonElement | null>;
    onToggle: () => void;
  };
}

/** The hint beside the button, the send button and the schedule chevron. */
export function SendArea({
  store,
  members,
  answeringAgent,
  wakesName,
  showHints,
  editing,
  sendDisabled,
  launching,
  onSend,
  schedule,
}: SendAreaProps) {
  const { markdown } = useComposerText(store);
  const { hint, sendLabel } = composerHints({
    text: markdown,
    members,
    answeringAgent,
    wakesName,
    editing,
  });
  return (
    <div className="pm-composer__send">
      {hint && (
        <span className="pm-composer__agent-hint" title={hint.title} data-kind={hint.kind}>
          <Icon name="agent" size={14} />
          {(showHints || hint.kind === "starts") && <span>{hint.text}</span>}
        </span>
      )}
      <span className="pm-composer__send-pair">
        <IconButton
          icon="send-horizontal"
          label={sendLabel}
          className="pm-composer__send-button"
          data-launch={launching || undefined}
          disabled={sendDisabled}
          onMouseDown={(e) => e.preventDefault()}
          onClick={onSend}
        />
        {schedule && (
          <button
            ref={schedule.anchor}
            type="button"
            className="pm-composer__schedule-toggle"
            aria-label="Schedule for later"
            title={schedule.reason ?? "Schedule for later"}
            aria-haspopup="dialog"
            aria-expanded={schedule.open}
            disabled={!!schedule.reason}
            onClick={schedule.onToggle}
          >
            <Icon name="chevron-down" size={14} />
          </button>
        )}
      </span>
    </div>
  );
}

const caches = new WeakMap<Api, DisclosureCache>();

function cacheFor(api: Api): DisclosureCache {
  let cache = caches.get(api);
  if (!cache) {
    cache = new DisclosureCache((agentId, roomId) => api.disclosure<Disclosure>(agentId, roomId));
    caches.set(api, cache);
  }
  return cache;
}

/** Who else sees a message to an agent: one line under the box. */
export function AgentNote({
  store,
  members,
  roomId,
  wakesAgentId,
}: {
  store: TextStore;
  members: readonly MentionMember[];
  roomId: string | null;
  wakesAgentId: string | null;
}) {
  const live = useLiveWorkspace();
  const on = useLive((s) => hasFeature(s.workspace ?? null, "work-view"));
  const { markdown } = useComposerText(store);
  const hasText = markdown.trim() !== "";
  const viewerId = live.viewer.memberId;
  const state = live.store.getState();
  const agentIds: string[] = [];
  if (on && hasText && (roomId || wakesAgentId)) {
    if (wakesAgentId) agentIds.push(wakesAgentId);
    for (const m of mentionedMembers(markdown, members)) {
      if (m.kind !== "agent" || agentIds.includes(m.id)) continue;
      if (state.members.get(m.id)?.agent?.ownerMemberId === viewerId) continue;
      agentIds.push(m.id);
    }
  }
  const key = agentIds.join(",");
  const [line, setLine] = useState("");
  useEffect(() => {
    if (!key) {
      setLine("");
      return;
    }
    let current = true;
    const ids = key.split(",");
    const cache = cacheFor(live.api);
    void Promise.all(ids.map((id) => cache.get(id, roomId))).then((read) => {
      if (!current) return;
      const members = live.store.getState().members;
      const nameOf = (id: string) => members.get(id)?.displayName ?? undefined;
      setLine(
        disclosureLine(
          ids.map((id, i) => ({ name: nameOf(id) ?? "This agent", disclosure: read[i] ?? null })),
          nameOf,
        ),
      );
    });
    return () => {
      current = false;
    };
  }, [key, roomId, live]);
  if (!key || !line) return null;
  return (
    <div className="pm-composer__agent-note" role="note">
      <Icon name="eye" size={14} />
      <span>{line}</span>
    </div>
  );
}

/** The previews of the links being written, with the ones the user removed left out. */
export function PreviewsHost({
  store,
  removed,
  onRemove,
}: {
  store: TextStore;
  removed: readonly string[];
  onRemove: (url: string) => void;
}) {
  const { markdown } = useComposerText(store);
  return <ComposerPreviews markdown={markdown} removed={removed} onRemove={onRemove} />;
}

/** "This notifies {n} people. Send?" or the wider-sharing question, with Send and Cancel. */
export function ConfirmBar({
  title,
  text,
  onSend,
  onCancel,
}: {
  title: string | null;
  text: string;
  onSend: () => void;
  onCancel: () => void;
}) {
  return (
    <div className="pm-composer__confirm" role="alert">
      {title && <strong className="pm-composer__confirm-title">{title}</strong>}
      <span>{text}</span>
      <span className="pm-composer__confirm-actions">
        <Button size="sm" variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" onClick={onSend}>
          Send
        </Button>
      </span>
    </div>
  );
}

/** After scheduling: when it goes, and the way to the list. */
export function ScheduledNote({ at }: { at: Date }) {
  return (
    <div className="pm-composer__scheduled" role="status">
      <Icon name="calendar-clock" size={14} />
      <span>{` Scheduled for ${schedulePhrase(at)}.`}</span>
      <Button size="sm" variant="link" onClick={() => sendBus("pellmora:open-scheduled")}>
        See scheduled messages
      </Button>
    </div>
  );
}

/** The keys of an edit. */
export function EditHints() {
  return (
    <div className="pm-composer__hints" aria-hidden="true">
      <span>
        <kbd>Enter</kbd> save
      </span>
      <span>
        <kbd>Esc</kbd> cancel
      </span>
      <span>
        <kbd>Shift+Enter</kbd> new line
      </span>
    </div>
  );
}
