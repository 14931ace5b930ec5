// A list or record loaded on mount and on demand, keeping what it showed when a reload fails:
// the file detail tabs and the Public links settings.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";
import { errorText } from "../lib/api";

export interface Loaded<T> {
  value: T | null;
  error: string | null;
  reload: () => void;
  setValue: Dispatch<SetStateAction<T | null>>;
}

export function useLoaded<T>(fetch: () => Promise<T>, enabled = true): Loaded<T> {
  const [value, setValue] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Only the newest request's answer counts.
  const seq = useRef(0);
  const reload = useCallback(() => {
    const mine = ++seq.current;
    fetch().then(
      (next) => {
        if (mine !== seq.current) return;
        setValue(next);
        setError(null);
      },
      (e: unknown) => mine === seq.current && setError(errorText(e)),
    );
  }, [fetch]);
  useEffect(() => {
    const counter = seq;
    if (enabled) reload();
    // An answer arriving after the file or the tab changed is dropped.
    return () => {
      counter.current++;
    };
  }, [enabled, reload]);
  return { value, error, reload, setValue };
}
