// The detail's revisions: each one's note, who and when, the current one marked, the others
// restorable.
import { useCallback, useEffect, useState } from "react";
import { longStamp, relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Badge, ConfirmButton } from "../../ui";
import { revisionNote } from "../detail";
import type { Automation, Revision } from "../types";
import { useClient } from "./useClient";
import type { AutomationActions } from "./useActions";

export function DetailRevisions({
  automation: a,
  actions,
}: {
  automation: Automation;
  actions: AutomationActions;
}) {
  const client = useClient();
  const ws = useWorkspace();
  const [revisions, setRevisions] = useState<Revision[]>([]);
  const load = useCallback(async () => {
    try {
      setRevisions(await client.revisions(a.id));
    } catch {
      setRevisions([]);
    }
  }, [client, a.id]);
  useEffect(() => {
    void load();
  }, [load, a.revision]);

  if (revisions.length === 0) return null;
  const restore = (n: number) =>
    actions.act(
      async () => {
        const answer = await client.restore(a.id, n);
        actions.put(answer);
        await actions.refresh(a.id);
      },
      () => `Restored revision ${n}. Runs already going keep theirs.`,
    );

  return (
    <section className="pm-auto-section" aria-label="Revisions">
      <h3 className="pm-auto-h">Revisions</h3>
      <ul className="pm-auto-revisions">
        {revisions.map((r) => {
          const note = revisionNote(r);
          const by = r.createdBy ? ` by ${ws.displayName(r.createdBy)}` : "";
          return (
            <li key={r.revision} title={r.definition.instructions}>
              <span className="pm-auto-revisions__n">r{r.revision}</span>
              <span>
                {note}
                {by}
              </span>
              <time dateTime={r.createdAt} title={longStamp(r.createdAt)}>
                {relativeTime(r.createdAt)}
              </time>
              <span className="pm-auto-revisions__name">{r.definition.name}</span>
              {r.revision === a.revision ? (
                <Badge tone="neutral">Current</Badge>
              ) : (
                a.canEdit && (
                  <ConfirmButton
                    confirmLabel="Use it again"
                    disabled={actions.busy}
                    onConfirm={() => void restore(r.revision)}
                  >
                    Restore
                  </ConfirmButton>
                )
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
