// The "More actions" menu of a message: entries in a fixed order as they apply, the follow
// state and the relays' entries fetched on open, and delete after a separator.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { MessageAction } from "../../lib/api/client";
import type { FollowState } from "../../lib/api/activity";
import { useLiveWorkspace, type Conversation } from "../../lib/live";
import { Icon, MENU_ITEMS, menuKeyDown, type IconName } from "../../ui";
import { runRelayAction } from "../relay";
import { deleteTimeLeft, timeLeftPhrase } from "../rules";
import { useMessageSlots, type SlotMenuEntry } from "../slots";
import type { MessageRecord } from "../types";
import { DeleteEntry } from "./DeleteEntry";
import { menuPlan } from "./rules";
import { useSaved } from "./saved";
import type { MessageOps } from "./useMessageOps";

export interface MoreMenuProps {
  message: MessageRecord;
  conversation: Conversation | undefined;
  features: readonly string[];
  deleteMinutes: number | null | undefined;
  ops: MessageOps;
  onShare?: (message: MessageRecord) => void;
  /** Closes the menu; `refocus` puts focus back on its button. */
  onClose: (refocus: boolean) => void;
}

interface Entry extends SlotMenuEntry {
  icon?: IconName;
}

type Loaded<T> = T | "loading" | "failed";

function MenuItem({ entry, onDone }: { entry: Entry; onDone: () => void }) {
  return (
    <button
      type="button"
      role="menuitem"
      className="pm-msg-menu__item"
      tabIndex={-1}
      onClick={() => {
        onDone();
        entry.onSelect();
      }}
    >
      {entry.icon && <Icon name={entry.icon} size={14} />}
      <span className="pm-msg-menu__text">
        <span className="pm-msg-menu__label">{entry.label}</span>
        {entry.detail && <span className="pm-msg-menu__detail">{entry.detail}</span>}
      </span>
    </button>
  );
}

export function MoreMenu({
  message,
  conversation,
  features,
  deleteMinutes,
  ops,
  onShare,
  onClose,
}: MoreMenuProps) {
  const live = useLiveWorkspace();
  const slots = useMessageSlots();
  const myId = live.viewer.memberId;
  const menuRef = useRef<HTMLDivElement>(null);
  const [now] = useState(() => Date.now());
  const plan = menuPlan(message, { conversation, myId, features, deleteMinutes, now });
  const saved = useSaved(ops.scope, message.id);
  const [follow, setFollow] = useState<Loaded<FollowState>>("loading");
  const [relays, setRelays] = useState<Loaded<MessageAction[]>>("loading");

  const { followRoot, relays: wantsRelays } = plan;
  useEffect(() => {
    if (!followRoot) return;
    let current = true;
    ops.followState(followRoot).then(
      (state) => current && setFollow(state),
      () => current && setFollow("failed"),
    );
    return () => {
      current = false;
    };
  }, [ops, followRoot]);

  const roomId = conversation?.id ?? message.roomId;
  useEffect(() => {
    if (!wantsRelays) return;
    let current = true;
    live.api.messageActions.list(roomId).then(
      (reply) => current && setRelays(Array.isArray(reply?.actions) ? reply.actions : []),
      () => current && setRelays("failed"),
    );
    return () => {
      current = false;
    };
  }, [live, roomId, wantsRelays]);

  useLayoutEffect(() => {
    menuRef.current?.querySelector<HTMLElement>(MENU_ITEMS)?.focus();
  }, []);

  const entries: Entry[] = [];
  const add = (entry: Entry | null | undefined) => {
    if (entry) entries.push(entry);
  };
  if (plan.messageActions) {
    add(slots.menu?.task?.(message));
    add({
      key: "save",
      label: saved ? "Remove from Saved" : "Save",
      icon: saved ? "bookmark-check" : "bookmark",
      onSelect: () => void ops.setSaved(!saved),
    });
  }
  if (plan.sendToYourself)
    add({
      key: "notes",
      label: "Send to yourself",
      icon: "send-horizontal",
      onSelect: () => void ops.sendToYourself(),
    });
  if (plan.pin)
    add({
      key: "pin",
      label: message.pinned ? "Unpin" : "Pin to this conversation",
      icon: message.pinned ? "pin-off" : "pin",
      onSelect: () => void ops.setPinned(!message.pinned),
    });
  const room = plan.knowledgeRoom;
  if (room !== null)
    add({
      key: "knowledge",
      label: "Save to knowledge",
      detail: `Proposes a page only #${room} sees`,
      icon: "book-open",
      onSelect: () => void ops.saveToKnowledge(room),
    });
  if (plan.copyText)
    add({ key: "copy", label: "Copy text", icon: "copy", onSelect: () => void ops.copyText() });
  const byAgent = live.store.members.get(message.authorMemberId ?? "")?.kind === "agent";
  if (onShare && byAgent && message.body.trim())
    add({
      key: "share",
      label: "Share to a room…",
      icon: "share",
      onSelect: () => onShare(message),
    });
  else add(slots.menu?.share?.(message));
  add(slots.menu?.continueIn?.(message));
  add({ key: "unread", label: "Mark unread", icon: "mail", onSelect: () => void ops.markUnread() });
  if (followRoot && typeof follow === "object") {
    const following = follow.following;
    add({
      key: "follow",
      label: following ? "Unfollow thread" : "Follow thread",
      icon: following ? "bell-off" : "bell",
      onSelect: () => void ops.setFollowing(followRoot, !following),
    });
  }

  const close = () => onClose(false);
  const timeLeft = deleteTimeLeft(message, deleteMinutes ?? 0, now);

  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="More actions"
      className="pm-msg-menu"
      onKeyDown={(e) => menuKeyDown(e, () => onClose(true), { tab: "close" })}
    >
      {entries.map((entry) => (
        <MenuItem key={entry.key} entry={entry} onDone={close} />
      ))}
      {wantsRelays && relays === "failed" && (
        <p className="pm-msg-menu__note">Couldn't load relays' actions.</p>
      )}
      {wantsRelays && Array.isArray(relays) && relays.length > 0 && (
        <div role="group" aria-label="From relays" className="pm-msg-menu__group">
          <div className="pm-msg-menu__heading" aria-hidden>
            From relays
          </div>
          {relays.map((action) => (
            <MenuItem
              key={`${action.relayId}/${action.id}`}
              entry={{
                key: action.id,
                label: action.label,
                icon: "zap",
                detail:
                  `Sends this message to ${action.relayName}` +
                  (action.fromWorkspace ? `, a relay from ${action.fromWorkspace}` : ""),
                onSelect: () => void runRelayAction(live.api, message, action, myId, ops.toast),
              }}
              onDone={close}
            />
          ))}
        </div>
      )}
      {plan.delete && (
        <>
          <div role="separator" className="pm-msg-menu__separator" />
          <DeleteEntry
            timeLeft={timeLeftPhrase(timeLeft)}
            onDelete={async () => {
              if (await ops.remove()) close();
            }}
          />
        </>
      )}
    </div>
  );
}
