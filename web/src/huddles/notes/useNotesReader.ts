// One reader per notes view: reads on open, when the notes change, and every 5 s when live.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import type { HuddlesApi } from "../client";
import { NotesReader, POLL_MS, type NotesState } from "./reader";

export function useNotesReader(
  api: Pick<HuddlesApi, "notes">,
  huddleId: string,
  version: number | undefined,
  live: boolean,
): { state: NotesState; reader: NotesReader } {
  const reader = useMemo(
    () => new NotesReader((after) => api.notes(huddleId, after)),
    [api, huddleId],
  );
  useEffect(() => {
    reader.open();
    return () => reader.close();
  }, [reader]);
  useEffect(() => reader.request(), [reader, version]);
  useEffect(() => {
    if (!live) return;
    const timer = setInterval(reader.request, POLL_MS);
    return () => clearInterval(timer);
  }, [reader, live]);
  const state = useSyncExternalStore(reader.subscribe, reader.snapshot, reader.snapshot);
  return { state, reader };
}
