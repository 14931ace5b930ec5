// The Knowledge list as the lines it shows: section heads, proposals, page and people rows,
// and the empty notes, for search results or a filter.
import type { PageSummary, Proposal, SearchResult } from "../client";
import type { ListSections, PersonRow } from "../list";

export type Line =
  | { kind: "head"; key: string; label: string }
  | { kind: "proposals"; key: string; proposals: Proposal[] }
  | { kind: "page"; key: string; page: PageSummary; snippet?: string }
  | { kind: "person"; key: string; row: PersonRow }
  | { kind: "empty"; key: string; text: string };

const pageLine = (page: PageSummary, snippet?: string): Line => ({
  kind: "page",
  key: `page:${page.id}`,
  page,
  snippet,
});

const personLines = (rows: readonly PersonRow[]): Line[] =>
  rows.map((row) => ({ kind: "person", key: `person:${row.person.id}`, row }));

/** Search results, once the answer for `query` is in. */
export function resultLines(query: string, results: readonly SearchResult[]): Line[] {
  const lines: Line[] = [{ kind: "head", key: "head:results", label: "Results" }];
  if (results.length === 0) {
    lines.push({ kind: "empty", key: "empty:results", text: `Nothing matches “${query}”.` });
  }
  for (const r of results) lines.push(pageLine(r.page, r.snippet));
  return lines;
}

export function sectionLines(sections: ListSections): Line[] {
  switch (sections.filter) {
    case "due": {
      const lines: Line[] = [{ kind: "head", key: "head:due", label: "Facts due for review" }];
      if (sections.due.length === 0) {
        lines.push({ kind: "empty", key: "empty:due", text: "Every fact was checked recently." });
      }
      return [...lines, ...sections.due.map((p) => pageLine(p))];
    }
    case "people":
      return personLines(sections.people);
    case "all": {
      const lines: Line[] = [];
      if (sections.waiting.length > 0) {
        lines.push({ kind: "head", key: "head:waiting", label: "Waiting for you" });
        lines.push({ kind: "proposals", key: "proposals", proposals: sections.waiting });
      }
      if (sections.index) lines.push(pageLine(sections.index));
      lines.push({ kind: "head", key: "head:pages", label: "Pages" });
      if (sections.pages.length === 0) {
        lines.push({
          kind: "empty",
          key: "empty:pages",
          text: "No pages yet. Make the first one.",
        });
      }
      lines.push(...sections.pages.map((p) => pageLine(p)));
      if (sections.people.length > 0) {
        lines.push({ kind: "head", key: "head:people", label: "People" });
        lines.push(...personLines(sections.people));
      }
      return lines;
    }
  }
}
