// Searching Knowledge as the user types: one request once typing has stopped for a moment.
import { useEffect, useState } from "react";
import type { KnowledgeClient, SearchResult } from "../client";

export const SEARCH_WAIT_MS = 200;

export interface SearchAnswer {
  query: string;
  results: SearchResult[];
}

/** The last answer; a failed search reads as no results. Null while nothing is searched. */
export function useKnowledgeSearch(
  client: Pick<KnowledgeClient, "search">,
  query: string,
): SearchAnswer | null {
  const [answer, setAnswer] = useState<SearchAnswer | null>(null);
  const wanted = query.trim();
  useEffect(() => {
    if (!wanted) {
      setAnswer(null);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      client.search(wanted).then(
        (results) => live && setAnswer({ query: wanted, results }),
        () => live && setAnswer({ query: wanted, results: [] }),
      );
    }, SEARCH_WAIT_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [client, wanted]);
  return wanted ? answer : null;
}
