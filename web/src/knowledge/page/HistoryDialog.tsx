// A page's versions: what each changed, the page as it was, and bringing an old one back.
import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { stampWithTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Button, Modal, Spinner, Tabs, useToast, Isolate } from "../../ui";
import { knowledgeClient, type Revision } from "../client";
import { DiffView } from "../DiffView";
import { PageBody, pageHtml } from "./PageBody";

const VIA: Record<Revision["via"], string> = {
  create: "Created",
  edit: "Edited",
  agent: "Written by an agent",
  proposal: "Approved a proposal",
  restore: "Restored",
};

export function viaLabel(revision: Revision): string {
  return revision.restoredVersion ? `Restored v${revision.restoredVersion}` : VIA[revision.via];
}

interface Text {
  title: string;
  body: string;
}

export interface HistoryDialogProps {
  page: { id: string; title: string; version: number; canEdit: boolean };
  onClose(): void;
  /** A version was restored: the page is newer now. */
  onRestored(): void;
}

export function HistoryDialog({ page, onClose, onRestored }: HistoryDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useMemo(() => knowledgeClient(ws.api), [ws.api]);
  const [revisions, setRevisions] = useState<Revision[] | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [chosen, setChosen] = useState<number | null>(null);
  const [tab, setTab] = useState<"changes" | "then">("changes");
  const [texts, setTexts] = useState<ReadonlyMap<number, Text>>(new Map());
  const [busy, setBusy] = useState(false);
  const [loads, setLoads] = useState(0);

  useEffect(() => {
    let live = true;
    client.history(page.id).then(
      (list) => {
        if (!live) return;
        setRevisions(list);
        setChosen((now) => now ?? list[0]?.version ?? null);
      },
      (error: unknown) => live && setFailed(errorText(error)),
    );
    return () => {
      live = false;
    };
  }, [client, page.id, loads]);

  const current = revisions ? Math.max(...revisions.map((r) => r.version)) : page.version;
  // The version before the chosen one: the newest older than it.
  const earlier = useMemo(() => {
    if (chosen === null || !revisions) return null;
    const older = revisions.filter((r) => r.version < chosen).map((r) => r.version);
    return older.length ? Math.max(...older) : null;
  }, [revisions, chosen]);

  useEffect(() => {
    let live = true;
    for (const version of [chosen, earlier]) {
      if (version === null || texts.has(version)) continue;
      client.revision(page.id, version).then(
        (text) => live && setTexts((now) => new Map(now).set(version, text)),
        (error: unknown) => live && setFailed(errorText(error)),
      );
    }
    return () => {
      live = false;
    };
  }, [client, page.id, chosen, earlier, texts]);

  const restore = async (version: number) => {
    setBusy(true);
    try {
      await client.restore(page.id, version);
      toast(`Version ${version} is back, as version ${current + 1}.`);
      setChosen(null);
      setLoads((n) => n + 1);
      onRestored();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const after = chosen === null ? undefined : texts.get(chosen);
  const before = earlier === null ? undefined : texts.get(earlier);

  return (
    <Modal header={`History of ${page.title}`} width={920} onClose={onClose}>
      {failed && <p className="pm-kb-error">{failed}</p>}
      {!revisions && !failed && <Spinner />}
      {revisions && (
        <div className="pm-kb-history">
          <ul className="pm-kb-history__list" aria-label="Versions">
            {revisions.map((r) => (
              <li key={r.version}>
                <button
                  type="button"
                  className="pm-kb-history__version"
                  aria-current={r.version === chosen ? "true" : undefined}
                  onClick={() => setChosen(r.version)}
                >
                  <span className="pm-kb-history__v">
                    v{r.version}
                    {r.version === current && <span className="pm-kb-history__now">now</span>}
                  </span>
                  <span>
                    {viaLabel(r)}
                    {r.editedBy && ` \u00b7 ${ws.displayName(r.editedBy)}`}
                  </span>
                  <span className="pm-kb-muted">{stampWithTime(r.createdAt)}</span>
                  {r.note && <span className="pm-kb-muted">{r.note}</span>}
                </button>
              </li>
            ))}
          </ul>
          <div className="pm-kb-history__detail">
            <div className="pm-kb-history__bar">
              <Tabs
                aria-label="Show"
                tabs={[
                  { id: "changes", label: "What changed" },
                  { id: "then", label: "The page then" },
                ]}
                value={tab}
                onChange={(id) => setTab(id as "changes" | "then")}
              />
              {page.canEdit && chosen !== null && chosen !== current && (
                <Button size="sm" disabled={busy} onClick={() => void restore(chosen)}>
                  Restore v{chosen}
                </Button>
              )}
            </div>
            {!after ? (
              chosen !== null && <Spinner />
            ) : tab === "then" ? (
              <PageBody html={pageHtml(after.body)} />
            ) : earlier === null ? (
              <p className="pm-kb-muted">The first version.</p>
            ) : !before ? (
              <Spinner />
            ) : (
              <>
                {before.title !== after.title && (
                  <p>
                    Renamed from “<Isolate>{before.title}</Isolate>” to “
                    <Isolate>{after.title}</Isolate>”.
                  </p>
                )}
                <DiffView before={before.body} after={after.body} label="What changed" />
              </>
            )}
          </div>
        </div>
      )}
    </Modal>
  );
}
