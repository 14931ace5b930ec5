import { useCallback, useEffect, useRef, useState } from "react";
import { createActivityApi, type FollowState } from "../../lib/api/activity";
import { featureError } from "../../lib/api/features";
import { useLiveWorkspace } from "../../lib/live";
import { useToast } from "../../ui";
import { onActivityChange } from "./activityChanges";

/**
 * The viewer's follow and mute state of a thread, read on opening and again whenever
 * Activity's data may have changed; a failed read keeps what was known.
 */
export function useFollow(rootId: string, enabled: boolean) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const [state, setState] = useState<{ rootId: string; value: FollowState } | null>(null);
  const [busy, setBusy] = useState(false);
  const current = useRef(rootId);
  current.current = rootId;
  const activity = useRef(createActivityApi(live.api)).current;

  const read = useCallback(() => {
    activity.followState(rootId).then(
      (value) => {
        if (current.current === rootId) setState({ rootId, value });
      },
      () => {},
    );
  }, [activity, rootId]);

  useEffect(() => {
    if (!enabled) return;
    read();
    return onActivityChange(live.onWorkspaceEvent, live.viewer.memberId ?? null, read);
  }, [enabled, read, live]);

  const change = async (patch: { following: boolean } | { muted: boolean }, done: string) => {
    setBusy(true);
    try {
      const value = await activity.follow(rootId, patch);
      if (current.current === rootId) setState({ rootId, value });
      toast(done);
    } catch (error) {
      toast(featureError(error, live.store.currentWorkspace, "inbox"), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const value = state?.rootId === rootId ? state.value : null;
  return {
    value,
    busy,
    setFollowing: (following: boolean) =>
      change({ following }, following ? "Following" : "Unfollowed"),
    setMuted: (muted: boolean) =>
      change({ muted }, muted ? "Muted. Only @mentions of you come through." : "Unmuted"),
  };
}
