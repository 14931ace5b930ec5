// The record behind a request card: loaded when the card is first shown and again whenever
// the message's status changes. A failed load keeps what the card had.
import { useEffect, useState, type Dispatch, type SetStateAction } from "react";

const replace = <T>(_known: T | null, loaded: T): T => loaded;

/** `load` and `take` must keep their identity between renders (a client's method, a module's function). */
export function useRequestRecord<T>(
  id: string | undefined,
  status: string | undefined,
  load: (id: string) => Promise<T>,
  /** How a loaded record replaces the one the card has. */
  take: (known: T | null, loaded: T) => T = replace,
): [T | null, Dispatch<SetStateAction<T | null>>] {
  const [record, setRecord] = useState<T | null>(null);
  useEffect(() => {
    if (!id) return;
    let current = true;
    load(id).then(
      (loaded) => {
        if (current && loaded) setRecord((known) => take(known, loaded));
      },
      () => {
        // With nothing loaded, the message body stands in.
      },
    );
    return () => {
      current = false;
    };
    // The status is no input of the load: its change is what asks for one.
  }, [id, status, load, take]);
  return [record, setRecord];
}
