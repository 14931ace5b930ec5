// The time the lists sort and word dates by, moved on every minute.
import { useCallback, useEffect, useState } from "react";

const TICK_MS = 60_000;

export function useMinuteClock(now?: () => Date): Date {
  const read = useCallback(() => (now ? now() : new Date()), [now]);
  const [clock, setClock] = useState(read);
  useEffect(() => {
    const id = setInterval(() => setClock(read()), TICK_MS);
    return () => clearInterval(id);
  }, [read]);
  return clock;
}
