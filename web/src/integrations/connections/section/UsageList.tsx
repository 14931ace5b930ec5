// Who used a connection in the last 30 days, and how.
import { useEffect, useState } from "react";
import { errorText } from "../../../lib/api";
import { stampWithTime } from "../../../lib/dates";
import { useWorkspace } from "../../../lib/live";
import type { UsageEntry, UsageKind } from "../types";
import { useSection } from "./context";

export const USAGE_LABELS: Readonly<Record<UsageKind, string>> = {
  run: "Got it for a run",
  tool: "Called",
  api: "Requested",
};

export function UsageList({ connectionId }: { connectionId: string }) {
  const { client } = useSection();
  const ws = useWorkspace();
  const [entries, setEntries] = useState<UsageEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    client.usage(connectionId).then(
      (list) => live && setEntries(list),
      (e: unknown) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [client, connectionId]);
  if (error) return <p className="pm-conn__muted">{error}</p>;
  if (!entries) return <p className="pm-conn__muted">Loading…</p>;
  if (entries.length === 0) return <p className="pm-conn__muted">No one has used it yet.</p>;
  return (
    <ul className="pm-conn-usage" aria-label="Usage">
      {entries.map((u, i) => (
        <li key={`${u.at}-${i}`}>
          <time dateTime={u.at}>{stampWithTime(u.at)}</time>
          <span>{ws.member(u.agentId)?.displayName ?? "Removed agent"}</span>
          <span>
            {USAGE_LABELS[u.kind] ?? u.kind} {u.detail && <code>{u.detail}</code>}
          </span>
          {u.place && <span className="pm-conn__muted">{u.place}</span>}
        </li>
      ))}
    </ul>
  );
}
