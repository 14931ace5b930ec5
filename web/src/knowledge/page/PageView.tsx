// One page in the reader: its head, open proposals, text, facts, and on the start page the
// pages changed lately; editing, history and settings open from here.
import { useMemo, useState } from "react";
import { isApiError } from "../../lib/api/errors";
import { relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Button, Icon } from "../../ui";
import type { PageSummary } from "../client";
import { knownPages, pageResolver, type LinkActions } from "../links";
import { useKnowledgeSlots } from "../slots";
import { useKnowledgeOverview } from "../store";
import { DueChip, ReachChip, TagChips } from "./chips";
import { EditPage } from "./EditPage";
import { HistoryDialog } from "./HistoryDialog";
import { PageBody, pageHtml } from "./PageBody";
import { PageSettingsDialog } from "./PageSettingsDialog";
import { useKnowledgeLoad } from "./useKnowledgeLoad";

export const GONE = "This page was deleted, or isn't one you can see any more.";
const RECENT_COUNT = 9;

export interface PageViewProps {
  /** Mount it keyed by the page id: each page starts from "Loading…". */
  pageId: string;
  /** Opens in edit mode (a page just made). */
  editing?: boolean;
  onOpenPage(pageId: string): void;
  onOpenSlug(slug: string): void;
  onNewPage(title: string): void;
  /** The page was deleted here: go back to the start page. */
  onDeleted(): void;
}

export function PageView({
  pageId,
  editing: startEditing = false,
  onOpenPage,
  onOpenSlug,
  onNewPage,
  onDeleted,
}: PageViewProps) {
  const ws = useWorkspace();
  const slots = useKnowledgeSlots();
  const knowledge = useKnowledgeOverview();
  const { loaded, reload, show } = useKnowledgeLoad((client) => client.page(pageId), pageId, {
    watched: () => pageId,
    // Another failure of a reload keeps what is shown.
    drops: (error) => isApiError(error) && (error.status === 404 || error.status === 403),
  });
  const [editing, setEditing] = useState(startEditing);
  const [dialog, setDialog] = useState<"history" | "settings" | null>(null);
  const refreshOverview = knowledge.refresh;

  const page = loaded.state === "ready" ? loaded.value.page : null;
  const resolve = useMemo(
    () => pageResolver(knownPages<PageSummary>(knowledge.overview, page)),
    [knowledge.overview, page],
  );
  const html = useMemo(() => (page ? pageHtml(page.body, resolve) : ""), [page, resolve]);

  if (loaded.state === "loading") return <p className="pm-kb-muted pm-kb-reader__note">Loading…</p>;
  if (loaded.state === "failed" || !page) return <p className="pm-kb-reader__note">{GONE}</p>;
  const answer = loaded.value;

  if (editing) {
    return (
      <EditPage
        page={page}
        onCancel={() => setEditing(false)}
        onSaved={(saved) => {
          show({ ...answer, page: saved });
          setEditing(false);
          reload();
          void refreshOverview();
        }}
        onReload={() => {
          setEditing(false);
          reload();
        }}
      />
    );
  }

  const actions: Omit<LinkActions, "openLink"> = {
    openPage: onOpenSlug,
    newPage: onNewPage,
    canEdit: page.canEdit,
  };
  const recent =
    page.kind === "index"
      ? (knowledge.overview?.pages ?? []).filter((p) => p.kind === "topic").slice(0, RECENT_COUNT)
      : [];

  return (
    <article className="pm-kb-page" aria-label={page.title}>
      <header className="pm-kb-page__head">
        <div className="pm-kb-page__titles">
          <h2 className="pm-kb-page__title">{page.title}</h2>
          <div className="pm-kb-chips">
            {page.kind === "index" && <span className="pm-kb-chip">Start here</span>}
            <ReachChip roomId={page.roomId} projectId={page.projectId} />
            <TagChips tags={page.tags} />
            {page.editPolicy === "owners" && (
              <span className="pm-kb-chip" title="Only its owner and workspace owners edit it">
                <Icon name="lock" size={12} />
                Owners edit
              </span>
            )}
          </div>
          <p className="pm-kb-muted">
            v{page.version}
            {page.updatedAt && ` \u00b7 Updated ${relativeTime(page.updatedAt)}`}
            {page.updatedBy && ` by ${ws.displayName(page.updatedBy)}`}
            {page.kind !== "bio" &&
              ` \u00b7 Looked after by ${
                page.ownerId ? ws.displayName(page.ownerId) : "workspace owners"
              }`}
          </p>
        </div>
        <div className="pm-kb-page__actions">
          {page.canEdit && (
            <Button size="sm" icon="pencil" onClick={() => setEditing(true)}>
              Edit
            </Button>
          )}
          <Button size="sm" variant="secondary" icon="history" onClick={() => setDialog("history")}>
            History
          </Button>
          {page.canManage && (
            <Button
              size="sm"
              variant="secondary"
              icon="settings"
              onClick={() => setDialog("settings")}
            >
              Page settings
            </Button>
          )}
        </div>
      </header>
      {slots.ProposalList && answer.proposals.length > 0 && (
        <slots.ProposalList proposals={answer.proposals} onApproved={onOpenPage} />
      )}
      {page.body.trim() ? (
        <PageBody html={html} actions={actions} />
      ) : (
        <div className="pm-kb-empty">
          <p className="pm-kb-muted">Nothing written yet.</p>
          {page.canEdit && (
            <Button size="sm" onClick={() => setEditing(true)}>
              Write it
            </Button>
          )}
        </div>
      )}
      {slots.PageFacts && <slots.PageFacts answer={answer} reload={reload} />}
      {recent.length > 0 && (
        <section className="pm-kb-recent" aria-label="Recently changed">
          <h3 className="pm-kb-heading">Recently changed</h3>
          <div className="pm-kb-recent__cards">
            {recent.map((p) => (
              <button
                key={p.id}
                type="button"
                className="pm-kb-card"
                onClick={() => onOpenPage(p.id)}
              >
                <span className="pm-kb-card__title">
                  {p.title} <DueChip count={p.dueEntries} />
                </span>
                <span className="pm-kb-card__text">{p.excerpt || "Nothing written yet."}</span>
                <span className="pm-kb-chips">
                  <ReachChip roomId={p.roomId} projectId={p.projectId} />
                  {p.updatedAt && <span className="pm-kb-muted">{relativeTime(p.updatedAt)}</span>}
                </span>
              </button>
            ))}
          </div>
        </section>
      )}
      {dialog === "history" && (
        <HistoryDialog
          page={page}
          onClose={() => setDialog(null)}
          onRestored={() => {
            reload();
            void refreshOverview();
          }}
        />
      )}
      {dialog === "settings" && (
        <PageSettingsDialog
          page={page}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            reload();
            void refreshOverview();
          }}
          onDeleted={() => {
            setDialog(null);
            void refreshOverview();
            onDeleted();
          }}
        />
      )}
    </article>
  );
}
