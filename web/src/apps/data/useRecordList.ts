// The shown entity's records: pages of 100 for the table and 500 for the board and calendar,
// "Show more" appending the next page, and a newer request making older answers go unused.
import { useCallback, useEffect, useRef, useState } from "react";
import { TABLE_PAGE, WIDE_PAGE } from "./logic";
import type { DataClient, DataFilter, DataRecord, Env, ViewKind } from "./model";

export interface RecordListQuery {
  appId: string;
  env: Env;
  entity: string | null;
  kind: ViewKind;
  filter: DataFilter[];
  search: string;
  /** The calendar's date field: the records come sorted by it. */
  dateField: string | null;
}

export interface RecordList {
  records: DataRecord[];
  total: number;
  nextCursor: string | null;
  loading: boolean;
  more(): void;
  reload(): void;
  /** Puts a record's new form in the list (or drops it when null) without asking the server. */
  put(id: string, record: DataRecord | null): void;
}

export function useRecordList(
  api: Pick<DataClient, "records">,
  query: RecordListQuery,
  onError: (error: unknown) => void,
): RecordList {
  const [records, setRecords] = useState<DataRecord[]>([]);
  const [total, setTotal] = useState(0);
  const [nextCursor, setNextCursor] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const asked = useRef(0);
  const errorRef = useRef(onError);
  useEffect(() => {
    errorRef.current = onError;
  });

  const { appId, env, entity, kind, search, dateField } = query;
  const filterKey = JSON.stringify(query.filter);
  const calendarSort = kind === "calendar" ? dateField : null;

  const fetchPage = useCallback(
    (cursor: string | null) => {
      if (!entity) {
        asked.current += 1;
        setRecords([]);
        setTotal(0);
        setNextCursor(null);
        return;
      }
      const ticket = ++asked.current;
      setLoading(true);
      api
        .records(appId, {
          env,
          entity,
          filter: JSON.parse(filterKey) as DataFilter[],
          ...(search ? { search } : {}),
          limit: kind === "table" ? TABLE_PAGE : WIDE_PAGE,
          cursor,
          ...(calendarSort ? { sort: [{ field: calendarSort, dir: "asc" as const }] } : {}),
        })
        .then(
          (page) => {
            if (ticket !== asked.current) return;
            setRecords((shown) => (cursor ? [...shown, ...page.records] : page.records));
            setTotal(page.total);
            setNextCursor(page.nextCursor);
            setLoading(false);
          },
          (error: unknown) => {
            if (ticket !== asked.current) return;
            setLoading(false);
            errorRef.current(error);
          },
        );
    },
    [api, appId, env, entity, kind, filterKey, search, calendarSort],
  );

  useEffect(() => {
    fetchPage(null);
  }, [fetchPage]);

  const more = useCallback(() => {
    if (nextCursor) fetchPage(nextCursor);
  }, [fetchPage, nextCursor]);
  const reload = useCallback(() => fetchPage(null), [fetchPage]);
  const put = useCallback((id: string, record: DataRecord | null) => {
    setRecords((shown) =>
      record ? shown.map((r) => (r.id === id ? record : r)) : shown.filter((r) => r.id !== id),
    );
    if (!record) setTotal((n) => Math.max(0, n - 1));
  }, []);

  return { records, total, nextCursor, loading, more, reload, put };
}
