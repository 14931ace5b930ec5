// The list beside the reader: search, the filters and the rows. Only rows near the view are
// mounted.
import { Fragment, useCallback, useMemo, useRef, type RefObject } from "react";
import { Icon, IconButton } from "../../ui";
import { useVirtualRows, ROW_ATTRIBUTE } from "../../ui/virtual";
import type { PageSummary } from "../client";
import { snippetParts, type ListFilter } from "../list";
import { DueChip, ReachChip, TagChips } from "../page/chips";
import { useKnowledgeSlots } from "../slots";
import type { Line } from "./lines";

export interface KnowledgeListProps {
  query: string;
  onQuery(query: string): void;
  searchRef: RefObject<HTMLInputElement | null>;
  filter: ListFilter;
  onFilter(filter: ListFilter): void;
  /** Pages and bios with facts due. */
  dueCount: number;
  /** Null while the overview loads or failed. */
  lines: readonly Line[] | null;
  /** "page:{id}" or "person:{id}" of what the reader shows. */
  selected: string | null;
  onOpenPage(page: PageSummary): void;
  onOpenPerson(memberId: string): void;
  /** A proposal was approved: the page it made or changed, to open. */
  onApproved(pageId: string): void;
}

const FILTERS: { id: ListFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "due", label: "Review due" },
  { id: "people", label: "People" },
];

const PAGE_ICONS = { index: "book-open", topic: "file-text", bio: "user" } as const;

export function KnowledgeList(props: KnowledgeListProps) {
  const { query, onQuery, searchRef, filter, onFilter, dueCount, lines } = props;
  const scroller = useRef<HTMLDivElement>(null);
  return (
    <div className="pm-kb-list">
      <div className="pm-kb-list__search">
        <Icon name="search" size={14} />
        <input
          ref={searchRef}
          className="pm-input"
          type="search"
          aria-label="Search pages, bios and facts"
          placeholder="Search pages, bios and facts"
          value={query}
          onChange={(event) => onQuery(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Escape" && query) {
              event.preventDefault();
              onQuery("");
            }
          }}
        />
        {query && <IconButton icon="x" label="Clear search" onClick={() => onQuery("")} />}
      </div>
      {!query.trim() && (
        <div className="pm-kb-filters" role="group" aria-label="Show">
          {FILTERS.map((f) => (
            <button
              key={f.id}
              type="button"
              className="pm-kb-filter"
              data-tone={f.id === "due" ? "gold" : undefined}
              aria-pressed={filter === f.id}
              onClick={() => onFilter(f.id)}
            >
              {f.label}
              {f.id === "due" && dueCount > 0 && (
                <span className="pm-kb-filter__count">{dueCount}</span>
              )}
            </button>
          ))}
        </div>
      )}
      <div className="pm-kb-list__scroll" ref={scroller}>
        {lines && <Lines {...props} lines={lines} scroller={scroller} />}
      </div>
    </div>
  );
}

function Lines({
  lines,
  scroller,
  selected,
  onOpenPage,
  onOpenPerson,
  onApproved,
}: KnowledgeListProps & { lines: readonly Line[]; scroller: RefObject<HTMLDivElement | null> }) {
  const { ProposalList } = useKnowledgeSlots();
  const list = useRef<HTMLUListElement>(null);
  const heads = useMemo(() => lines.flatMap((l, i) => (l.kind === "head" ? [i] : [])), [lines]);
  const rowKey = useCallback((at: number) => lines[at]?.key ?? at, [lines]);
  const keep = useMemo(() => {
    const at = lines.findIndex((l) => l.key === selected);
    return at >= 0 ? [at] : [];
  }, [lines, selected]);
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list,
    estimate: (at) => (lines[at]?.kind === "head" ? 30 : 64),
    rowKey,
    heads,
    keep,
  });
  return (
    <ul className="pm-kb-rows" ref={list}>
      {virtual.rows.map((row) => {
        const line = lines[row.index]!;
        const attrs = { [ROW_ATTRIBUTE]: row.index, ref: virtual.measure };
        let body;
        switch (line.kind) {
          case "head":
            body = <h3 className="pm-kb-heading">{line.label}</h3>;
            break;
          case "empty":
            body = <p className="pm-kb-muted pm-kb-rows__empty">{line.text}</p>;
            break;
          case "proposals":
            body = ProposalList ? (
              <ProposalList proposals={line.proposals} onApproved={onApproved} />
            ) : null;
            break;
          case "page":
            body = (
              <PageRow
                page={line.page}
                snippet={line.snippet}
                current={selected === line.key}
                onOpen={() => onOpenPage(line.page)}
              />
            );
            break;
          case "person":
            body = (
              <button
                type="button"
                className="pm-kb-row"
                aria-current={selected === line.key ? "true" : undefined}
                onClick={() => onOpenPerson(line.row.person.id)}
              >
                <Icon name="user" size={16} className="pm-kb-row__icon" />
                <span className="pm-kb-row__main">
                  <span className="pm-kb-row__title">
                    {line.row.label}
                    {line.row.waiting && (
                      <span
                        className="pm-kb-dot"
                        title="A proposed edit waits for approval"
                        aria-label="A proposed edit waits for approval"
                      />
                    )}
                  </span>
                  <span className="pm-kb-row__text" data-faint={line.row.excerpt ? undefined : ""}>
                    {line.row.excerpt ?? "No bio yet"}
                  </span>
                </span>
              </button>
            );
            break;
        }
        return (
          <Fragment key={row.key}>
            {row.gap > 0 && (
              <li className="pm-kb-rows__gap" style={{ height: row.gap }} aria-hidden />
            )}
            <li {...attrs} data-kind={line.kind}>
              {body}
            </li>
          </Fragment>
        );
      })}
      {virtual.after > 0 && (
        <li className="pm-kb-rows__gap" style={{ height: virtual.after }} aria-hidden />
      )}
    </ul>
  );
}

function PageRow({
  page,
  snippet,
  current,
  onOpen,
}: {
  page: PageSummary;
  snippet?: string;
  current: boolean;
  onOpen(): void;
}) {
  const icon = PAGE_ICONS[page.kind as keyof typeof PAGE_ICONS] ?? "file-text";
  const text =
    snippet !== undefined
      ? snippetParts(snippet).map((part, at) =>
          part.marked ? (
            <mark key={at}>{part.text}</mark>
          ) : (
            <Fragment key={at}>{part.text}</Fragment>
          ),
        )
      : page.kind === "topic"
        ? page.excerpt
        : null;
  return (
    <button
      type="button"
      className="pm-kb-row"
      aria-current={current ? "true" : undefined}
      onClick={onOpen}
    >
      <Icon name={icon} size={16} className="pm-kb-row__icon" />
      <span className="pm-kb-row__main">
        <span className="pm-kb-row__title">
          {page.title}
          {(page.pendingProposals ?? 0) > 0 && (
            <span
              className="pm-kb-dot"
              title="A proposed edit waits for approval"
              aria-label="A proposed edit waits for approval"
            />
          )}
        </span>
        {text && <span className="pm-kb-row__text">{text}</span>}
        <span className="pm-kb-chips">
          <DueChip count={page.dueEntries} />
          <ReachChip roomId={page.roomId} projectId={page.projectId} />
          <TagChips tags={page.tags} max={3} />
        </span>
      </span>
    </button>
  );
}
