import { useEffect, useState } from "react";
import { Button, ConfirmButton, Modal, Spinner, useToast } from "../../ui";
import { errorText } from "../../lib/api/errors";
import { todayAwareStamp } from "../../lib/dates";
import { useWorkspace, type Conversation } from "../../lib/live";
import "./dm.css";
import { isolated } from "../../lib/bidi";

const EMPTY =
  "No archived conversations. Whoever starts a group conversation can archive it from its ⋯ menu.";

/** "Archived {date}", with "today"/"yesterday" in lower case mid-sentence. */
export function archivedLine(archivedAt: string | null | undefined, now = new Date()): string {
  const stamp = todayAwareStamp(archivedAt, now).replace(/^(Today|Yesterday)/, (w) =>
    w.toLowerCase(),
  );
  return stamp ? `Archived ${stamp}` : "Archived";
}

/** The archived group conversations; their creators restore or delete them here. */
export function ArchivedConversationsDialog({ onClose }: { onClose: () => void }) {
  const ws = useWorkspace();
  const toast = useToast();
  const meId = ws.me?.id;
  const [list, setList] = useState<Conversation[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    ws.api.archivedDms().then(
      (answer) => live && setList(Array.isArray(answer) ? (answer as Conversation[]) : []),
      (e: unknown) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
    };
    // Once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const act = async (c: Conversation, work: () => Promise<void>) => {
    setBusy(c.id);
    try {
      await work();
      setList((l) => l?.filter((x) => x.id !== c.id) ?? null);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(null);
    }
  };
  const restore = (c: Conversation, title: string) =>
    act(c, async () => {
      const answer = await ws.api.restoreDm<Conversation>(c.id);
      ws.upsertConversation(
        answer && typeof answer.id === "string" ? answer : { ...c, archivedAt: null },
      );
      toast(isolated`Restored ${title} for everyone in it.`);
    });
  const remove = (c: Conversation, title: string) =>
    act(c, async () => {
      await ws.api.deleteDm(c.id);
      toast(isolated`Deleted ${title} for everyone.`);
    });

  let body;
  if (error) body = <p className="pm-archived-dms__error">{error}</p>;
  else if (!list) body = <Spinner />;
  else if (list.length === 0) body = <p className="pm-archived-dms__empty">{EMPTY}</p>;
  else {
    body = (
      <ul className="pm-archived-dms__list">
        {list.map((c) => {
          const title = ws.conversationTitle(c);
          const creator = typeof c.createdBy === "string" ? c.createdBy : null;
          const mine = !!creator && creator === meId;
          return (
            <li key={c.id} className="pm-archived-dms__row">
              <span className="pm-archived-dms__who">
                <span className="pm-archived-dms__title">{title}</span>
                <span className="pm-archived-dms__when">
                  {archivedLine(c.archivedAt)}
                  {creator && !mine && ` · only ${ws.displayName(creator)} can restore it`}
                </span>
              </span>
              {mine && (
                <span className="pm-archived-dms__actions">
                  <Button
                    size="sm"
                    variant="secondary"
                    disabled={busy === c.id}
                    onClick={() => void restore(c, title)}
                  >
                    Restore
                  </Button>
                  <ConfirmButton
                    size="sm"
                    variant="ghost"
                    disabled={busy === c.id}
                    confirmLabel="Delete for everyone"
                    onConfirm={() => void remove(c, title)}
                  >
                    Delete
                  </ConfirmButton>
                </span>
              )}
            </li>
          );
        })}
      </ul>
    );
  }
  return (
    <Modal
      width={520}
      header="Archived conversations"
      className="pm-archived-dms"
      onClose={onClose}
    >
      {body}
    </Modal>
  );
}
