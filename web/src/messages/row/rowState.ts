// What the user did in a row (an open fold, a poll's answer being typed, a half-typed edit),
// kept by the list above the row: a row the list lets go of when it scrolls far out is drawn
// again as it was left.
import {
  createContext,
  useCallback,
  useContext,
  useRef,
  useState,
  type SetStateAction,
} from "react";

export class RowStates {
  private values = new Map<string, unknown>();

  get(messageId: string, name: string): unknown {
    return this.values.get(`${messageId}\n${name}`);
  }

  has(messageId: string, name: string): boolean {
    return this.values.has(`${messageId}\n${name}`);
  }

  set(messageId: string, name: string, value: unknown): void {
    this.values.set(`${messageId}\n${name}`, value);
  }
}

const RowStatesContext = createContext<RowStates | null>(null);

export const RowStatesProvider = RowStatesContext.Provider;

/**
 * `useState` for a piece of a row's state that must outlive the row's element. Without a list
 * above (a row drawn on its own), or without a message, it is the row's own state.
 */
export function useRowState<T>(
  messageId: string | undefined,
  name: string,
  initial: T,
): [T, (next: SetStateAction<T>) => void] {
  const states = useContext(RowStatesContext);
  const [value, setValue] = useState<T>(() =>
    states && messageId && states.has(messageId, name)
      ? (states.get(messageId, name) as T)
      : initial,
  );
  const latest = useRef(value);
  latest.current = value;
  const set = useCallback(
    (next: SetStateAction<T>) => {
      const resolved = typeof next === "function" ? (next as (prev: T) => T)(latest.current) : next;
      latest.current = resolved;
      if (states && messageId) states.set(messageId, name, resolved);
      setValue(resolved);
    },
    [states, messageId, name],
  );
  return [value, set];
}
