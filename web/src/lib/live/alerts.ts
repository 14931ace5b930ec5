// Notifications that events raise: new messages (with the thread follow rule), run starts and
// failures, budget notices. The decisions are in notify.ts; this is where they meet the store.
import { createActivityApi } from "../api/activity";
import {
  messageNotification,
  mayNotify,
  runNotification,
  usageNotification,
  type FollowState,
  type NotificationItem,
} from "./notify";
import type { Message, Run, UsageNotice } from "./types";
import type { LiveWorkspace } from "./workspace";

const FOLLOW_CACHE_MS = 30_000;

export class Alerts {
  private follow = new Map<string, { at: number; state: Promise<FollowState | null> }>();

  constructor(
    private live: LiveWorkspace,
    private followState?: (rootId: string) => Promise<FollowState>,
  ) {}

  deliver(item: NotificationItem): void {
    try {
      this.live.notifier.deliver(item);
    } catch (error) {
      console.error("Pellmora: couldn't deliver a notification", error);
    }
  }

  /** The notification decision for a new message, with the thread's follow state for replies. */
  async message(m: Message): Promise<void> {
    const { live } = this;
    const { store } = live;
    const viewer = live.viewer;
    if (!mayNotify(m, store.conversation(m.roomId), viewer.memberId)) return;
    const follow = m.parentId && live.hasFeature("inbox") ? await this.followOf(m.parentId) : null;
    const item = messageNotification({
      message: m,
      conversation: store.conversation(m.roomId),
      viewerId: viewer.memberId,
      viewerHandle: viewer.handle,
      author: m.authorMemberId ? store.members.get(m.authorMemberId) : undefined,
      root: m.parentId ? store.findMessage(m.parentId) : undefined,
      follow,
      activeConversationId: store.activeConversationId,
    });
    if (item) this.deliver(item);
  }

  run(before: Run | undefined, after: Run): void {
    const { live } = this;
    const item = runNotification(
      {
        before,
        after,
        viewerId: live.viewer.memberId,
        notifyWhenStarts: live.notifyWhenStarts,
        activeConversationId: live.store.activeConversationId,
      },
      live.nameOf,
    );
    if (item) this.deliver(item);
  }

  usage(notice: unknown): void {
    if (notice && typeof notice === "object") {
      this.deliver(usageNotification(notice as UsageNotice, this.live.nameOf));
    }
  }

  /** Asked once per thread root per 30 s; asks in flight are shared. */
  private followOf(rootId: string): Promise<FollowState | null> {
    const now = this.live.page.now();
    const cached = this.follow.get(rootId);
    if (cached && now - cached.at < FOLLOW_CACHE_MS) return cached.state;
    const ask = this.followState ?? createActivityApi(this.live.api).followState;
    const state = ask(rootId).catch(() => {
      if (this.follow.get(rootId)?.state === state) this.follow.delete(rootId);
      return null;
    });
    this.follow.set(rootId, { at: now, state });
    return state;
  }
}
