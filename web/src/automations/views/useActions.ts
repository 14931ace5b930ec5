// What the page, the detail and a room's tab do to an automation: each action disables the
// buttons while it goes, an answer that is an automation replaces the shown one everywhere, and
// a failure is a danger toast with the server's words.
import { useCallback, useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useLiveWorkspace } from "../../lib/live";
import { useToast } from "../../ui";
import { asAutomation } from "../client";
import { automationListsFor } from "../useAutomations";
import { useClient } from "./useClient";
import type { Automation } from "../types";

export interface AutomationActions {
  busy: boolean;
  /** Runs `work`; its toast on success, a danger toast on failure. Resolves false on failure. */
  act<T>(work: () => Promise<T>, toast?: (answer: T) => string | null): Promise<boolean>;
  runNow(a: Automation, tryOnce?: boolean): Promise<boolean>;
  setPaused(a: Automation, paused: boolean): Promise<boolean>;
  /** Replaces the automation in every list from a fresh copy. */
  refresh(id: string): Promise<void>;
  put(value: unknown): void;
}

export function useAutomationActions(): AutomationActions {
  const client = useClient();
  const live = useLiveWorkspace();
  const showToast = useToast();
  const [busy, setBusy] = useState(false);
  const lists = automationListsFor(live);

  const put = useCallback(
    (value: unknown) => {
      const a = asAutomation(value);
      if (a) lists.put(a);
    },
    [lists],
  );

  const act = useCallback(
    async <T>(work: () => Promise<T>, toast?: (answer: T) => string | null) => {
      setBusy(true);
      try {
        const answer = await work();
        const text = toast?.(answer);
        if (text) showToast(text);
        return true;
      } catch (e) {
        showToast(errorText(e), { tone: "danger" });
        return false;
      } finally {
        setBusy(false);
      }
    },
    [showToast],
  );

  const refresh = useCallback(
    async (id: string) => {
      try {
        put(await client.get(id));
      } catch {
        // The next reload of the list brings it.
      }
    },
    [client, put],
  );

  return useMemo(
    () => ({
      busy,
      act,
      put,
      refresh,
      runNow: async (a: Automation, tryOnce = false) => {
        const ok = await act(
          async () => {
            const run = await client.run(a.id, tryOnce);
            lists.noteRun(a.id, run?.runId);
            return run;
          },
          () =>
            tryOnce ? "Trying it once: its answer stays in its history" : `${a.name} is running`,
        );
        if (ok) await refresh(a.id);
        return ok;
      },
      setPaused: (a: Automation, paused: boolean) =>
        act(
          async () => {
            const answer = paused ? await client.pause(a.id) : await client.resume(a.id);
            put(answer);
            return answer;
          },
          () => (paused ? "Paused" : "Resumed"),
        ),
    }),
    [busy, act, put, refresh, client, lists],
  );
}
