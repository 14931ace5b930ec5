// The Knowledge view: the header with its counts and actions, the list, and the reader.
import { useCallback, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { openSettings } from "../../shell/bus";
import { Button, Icon, PaneHeader, useToast } from "../../ui";
import { knowledgeClient, overviewError, type PageSummary } from "../client";
import { knownPages, pageWithSlug } from "../links";
import { duePages, headerSummary, listSections, type ListFilter } from "../list";
import type { KnowledgeTarget } from "../opener";
import { NewPageDialog } from "../page/NewPageDialog";
import { PageView } from "../page/PageView";
import { HistoryDialog } from "../page/HistoryDialog";
import { openProposal } from "../proposalOpen";
import { useKnowledgeSlots, type BioViewProps, type ReaderActions } from "../slots";
import { overviewStoreFor, useKnowledgeOverview } from "../store";
import { KnowledgeList } from "./KnowledgeList";
import { resultLines, sectionLines } from "./lines";
import { useKnowledgeSearch } from "./useSearch";
import { useOpenTargets } from "./useOpenTargets";
import "./knowledge.css";

type Reading =
  { kind: "page"; id: string; edit?: boolean } | { kind: "bio"; memberId: string } | null;

type BioPage = Parameters<BioViewProps["onHistory"]>[0];

export interface KnowledgeViewProps {
  /** The narrow layout: the list and the reader take turns. */
  compact?: boolean;
}

export function KnowledgeView({ compact = false }: KnowledgeViewProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const slots = useKnowledgeSlots();
  const knowledge = useKnowledgeOverview();
  const { overview, error } = knowledge;
  const client = useMemo(() => knowledgeClient(ws.api), [ws.api]);
  const [query, setQuery] = useState("");
  const [filter, setFilter] = useState<ListFilter>("all");
  const [reading, setReading] = useState<Reading>(null);
  const [readerShown, setReaderShown] = useState(false);
  const [newPage, setNewPage] = useState<{ title: string } | null>(null);
  const [bioHistory, setBioHistory] = useState<BioPage | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const search = useKnowledgeSearch(client, query);
  const meId = ws.me?.id ?? null;
  const isOwner = ws.me?.role === "owner";

  const read = useCallback((next: Reading) => {
    setReading(next);
    setReaderShown(true);
  }, []);
  // A bio's page opens as the bio.
  const openPage = useCallback(
    (id: string) => {
      const pages = overviewStoreFor(ws.api).getSnapshot().overview?.pages ?? [];
      const bio = pages.find((p) => p.id === id && p.kind === "bio" && p.memberId);
      read(bio?.memberId ? { kind: "bio", memberId: bio.memberId } : { kind: "page", id });
    },
    [read, ws.api],
  );

  const openSlug = useCallback(
    (slug: string) => {
      const known = pageWithSlug(knownPages(overviewStoreFor(ws.api).getSnapshot().overview), slug);
      if (known) {
        openPage(known.id);
        return;
      }
      client.bySlug(slug).then(
        ({ page }) => openPage(page.id),
        (failure: unknown) => toast(errorText(failure), { tone: "danger" }),
      );
    },
    [client, openPage, toast, ws.api],
  );

  useOpenTargets((target: KnowledgeTarget) => {
    if (target.memberId) read({ kind: "bio", memberId: target.memberId });
    else if (target.pageId) openPage(target.pageId);
    else if (target.slug) openSlug(target.slug);
    else if (target.query !== undefined) {
      setQuery(target.query);
      setReaderShown(false);
      searchRef.current?.focus();
    } else if (target.proposalId) {
      const id = target.proposalId;
      void knowledge.refresh().then(() => {
        const now = overviewStoreFor(ws.api).getSnapshot().overview;
        if (now?.proposals.some((p) => p.id === id)) openProposal(id);
      });
    }
  });

  const people = useMemo(
    () => ws.people.map((m) => ({ id: m.id, name: m.displayName })),
    [ws.people],
  );
  const lines = useMemo(() => {
    if (query.trim()) return search ? resultLines(search.query, search.results) : [];
    if (!overview) return null;
    return sectionLines(listSections(overview, filter, people, meId));
  }, [query, search, overview, filter, people, meId]);
  const dueCount = useMemo(() => (overview ? duePages(overview.pages).length : 0), [overview]);

  const failure = error && !overview ? overviewError(error, ws.state.workspace) : null;
  const subtitle = failure ?? (overview ? headerSummary(overview) : "Loading…");

  // With nothing chosen the reader opens the start page.
  const shown: Reading =
    reading ?? (overview?.index ? { kind: "page", id: overview.index.id } : null);
  const selected =
    shown?.kind === "page" ? `page:${shown.id}` : shown ? `person:${shown.memberId}` : null;
  const showList = !compact || !readerShown;
  const showReader = !compact || readerShown;

  const readerActions: ReaderActions = {
    onOpenPage: openPage,
    onOpenSlug: openSlug,
    onNewPage: (title: string) => setNewPage({ title }),
  };

  const reader = (() => {
    if (!shown) {
      return (
        <p className="pm-kb-reader__note">{failure ?? (overview ? "Pick a page." : "Loading…")}</p>
      );
    }
    if (shown.kind === "bio") {
      const { BioView } = slots;
      if (BioView) {
        return (
          <BioView
            key={shown.memberId}
            memberId={shown.memberId}
            onHistory={setBioHistory}
            {...readerActions}
          />
        );
      }
      const bio = overview?.pages.find((p) => p.kind === "bio" && p.memberId === shown.memberId);
      if (bio) return <PageView key={bio.id} {...pageProps(bio.id)} />;
      return <p className="pm-kb-reader__note">No bio yet</p>;
    }
    return (
      <PageView
        key={`${shown.id}${shown.edit ? ":edit" : ""}`}
        {...pageProps(shown.id)}
        editing={!!shown.edit}
      />
    );
  })();

  function pageProps(pageId: string) {
    return { pageId, ...readerActions, onDeleted: () => setReading(null) };
  }

  return (
    <div className="pm-kb" data-compact={compact ? "" : undefined}>
      <PaneHeader
        glyph={<Icon name="book-open" size={18} />}
        title="Knowledge"
        subtitle={<span role={failure ? "alert" : undefined}>{subtitle}</span>}
        actions={
          <>
            {compact && readerShown && (
              <Button
                size="sm"
                variant="ghost"
                icon="arrow-left"
                onClick={() => setReaderShown(false)}
              >
                All pages
              </Button>
            )}
            {isOwner && (
              <Button
                size="sm"
                variant="ghost"
                icon="settings"
                onClick={() => openSettings({ tab: "workspace", workspaceSection: "knowledge" })}
              >
                Knowledge settings
              </Button>
            )}
            <Button size="sm" icon="plus" onClick={() => setNewPage({ title: "" })}>
              New page
            </Button>
          </>
        }
      />
      <div className="pm-kb__body">
        {showList && (
          <KnowledgeList
            query={query}
            onQuery={setQuery}
            searchRef={searchRef}
            filter={filter}
            onFilter={setFilter}
            dueCount={dueCount}
            lines={lines}
            selected={selected}
            onOpenPage={(page: PageSummary) =>
              page.kind === "bio" && page.memberId
                ? read({ kind: "bio", memberId: page.memberId })
                : openPage(page.id)
            }
            onOpenPerson={(memberId) => read({ kind: "bio", memberId })}
            onApproved={openPage}
          />
        )}
        {showReader && (
          <section className="pm-kb-reader" aria-label="Reader">
            {reader}
          </section>
        )}
      </div>
      {newPage && (
        <NewPageDialog
          title={newPage.title}
          onClose={() => setNewPage(null)}
          onCreated={(id) => {
            setNewPage(null);
            void knowledge.refresh();
            read({ kind: "page", id, edit: true });
          }}
        />
      )}
      {bioHistory && (
        <HistoryDialog
          page={bioHistory}
          onClose={() => setBioHistory(null)}
          onRestored={() => void knowledge.refresh()}
        />
      )}
      {slots.ProposalHost && <slots.ProposalHost onApproved={openPage} />}
    </div>
  );
}
