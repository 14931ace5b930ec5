// An agent's versions, fetched when asked for and again whenever `key` changes; an answer for
// an agent no longer asked about, or overtaken by a newer fetch, is dropped.
import { useCallback, useEffect, useState } from "react";
import type { ConfigsClient, VersionsAnswer } from "../clients/configs";
import { versionsOf } from "../clients/configs";

export interface VersionsLoad {
  /** Null before the first answer; a failure reads as no versions. */
  answer: VersionsAnswer | null;
  /** The last fetch failed. */
  failed: boolean;
  reload(): void;
}

interface Loaded {
  agentId: string | null;
  answer: VersionsAnswer | null;
  failed: boolean;
}

export function useVersions(
  client: ConfigsClient,
  agentId: string | null,
  key: string,
): VersionsLoad {
  const [loaded, setLoaded] = useState<Loaded>({ agentId: null, answer: null, failed: false });
  const [round, setRound] = useState(0);

  useEffect(() => {
    if (!agentId) return;
    let live = true;
    client.versions(agentId).then(
      (answer) => live && setLoaded({ agentId, answer, failed: false }),
      () => live && setLoaded({ agentId, answer: versionsOf(null), failed: true }),
    );
    return () => {
      live = false;
    };
  }, [client, agentId, key, round]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  // A new key or a reload keeps showing the answer it replaces; another agent starts afresh.
  const mine = !!agentId && loaded.agentId === agentId;
  return { answer: mine ? loaded.answer : null, failed: mine && loaded.failed, reload };
}
