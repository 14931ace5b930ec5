// What runs add to message rows: the run cards under a message, the "Done" receipt under a
// reply, "Continue in {runtime}" in its menu, and the working ring of an agent's portrait. The
// cards are drawn from the agents' cards chunk; a row without a run asks for nothing.
import { useMemo } from "react";
import { useToast } from "../../ui";
import { runtimeLabel } from "../../desktop";
import { useLive, useLiveWorkspace, type LiveWorkspace, type Run } from "../../lib/live";
import { runForReply, ticketsFor } from "../../lib/live/lookups";
import type { MessageSlots, SlotMenuEntry } from "../../messages/slots";
import type { MessageRecord } from "../../messages/types";
import { DoneReceipt, RunCard } from "../lazy";
import { openSessionWithToast, sessionTarget, targetCommand } from "./session";

type Runs = ReadonlyMap<string, Run>;

/** Derives once per snapshot of the runs (each row asks on every change of the store). */
function perSnapshot<T>(build: (runs: Runs) => T): (runs: Runs) => T {
  const cache = new WeakMap<Runs, T>();
  return (runs) => {
    let value = cache.get(runs);
    if (value === undefined) {
      value = build(runs);
      cache.set(runs, value);
    }
    return value;
  };
}

/** The agents with a running run, as one comparable key. */
export const runningKey = perSnapshot((runs) => {
  const ids = new Set<string>();
  for (const run of runs.values()) if (run.status === "running") ids.add(run.agentMemberId);
  return [...ids].sort().join("\n");
});

const sameList = (a: readonly Run[], b: readonly Run[]) =>
  a.length === b.length && a.every((run, i) => run === b[i]);

/** The cards of a message's runs that haven't succeeded, in a `pm-runs` block. */
export function MessageRuns({ rootId }: { rootId: string }) {
  const tickets = useLive((s) => ticketsFor(s.runs, rootId), sameList);
  const open = tickets.filter((run) => run.status !== "succeeded");
  if (open.length === 0) return null;
  return (
    <div className="pm-runs">
      {open.map((run) => (
        <RunCard key={run.id} run={run} />
      ))}
    </div>
  );
}

/** The receipt under an agent's reply, when a run wrote it. */
export function ReplyReceipt({ messageId }: { messageId: string }) {
  const run = useLive((s) => runForReply(s.runs, messageId));
  return run ? <DoneReceipt run={run} /> : null;
}

/** "Continue in {runtime}" for the agent's owner, when the message's run has a session. */
export function continueInEntry(
  live: LiveWorkspace,
  message: MessageRecord,
  onOpen: (target: NonNullable<ReturnType<typeof sessionTarget>>) => void,
): SlotMenuEntry | null {
  const { runs, members } = live.store.getState();
  const run = runForReply(runs, message.id) ?? ticketsFor(runs, message.id).at(-1) ?? undefined;
  if (!run) return null;
  const owner = members.get(run.agentMemberId)?.agent?.ownerMemberId;
  if (!owner || owner !== live.viewer.memberId) return null;
  const target = sessionTarget(run);
  if (!target || !targetCommand(target)) return null;
  return {
    key: "continue-in",
    label: `Continue in ${runtimeLabel(target.runtime)}`,
    icon: "external-link",
    onSelect: () => onOpen(target),
  };
}

/** The slots of message rows this area fills; a new object only when what it shows changes. */
export function useRunSlots(): Pick<MessageSlots, "runCards" | "footer" | "menu" | "working"> {
  const live = useLiveWorkspace();
  const toast = useToast();
  const running = useLive((s) => runningKey(s.runs));
  return useMemo(() => {
    const working = new Set(running ? running.split("\n") : []);
    return {
      runCards: (message) => <MessageRuns rootId={message.id} />,
      footer: [(message) => <ReplyReceipt messageId={message.id} />],
      working: (memberId) => working.has(memberId),
      menu: {
        continueIn: (message) =>
          continueInEntry(live, message, (target) => void openSessionWithToast(target, toast)),
      },
    };
  }, [live, toast, running]);
}
