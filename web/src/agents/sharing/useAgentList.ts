// A list read for one agent: null until the first answer, empty when it can't be read, and an
// answer for an agent no longer shown dropped.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type SetStateAction,
} from "react";

export interface AgentList<T> {
  items: T[] | null;
  setItems: Dispatch<SetStateAction<T[] | null>>;
  reload(): void;
}

export function useAgentList<T>(
  agentId: string,
  load: (agentId: string) => Promise<T[]>,
  enabled = true,
): AgentList<T> {
  const [state, setState] = useState<{ agentId: string; items: T[] | null }>({
    agentId,
    items: null,
  });
  const seq = useRef(0);
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  }, [load]);

  const reload = useCallback(() => {
    const mine = ++seq.current;
    const done = (items: T[]) => {
      if (mine === seq.current) setState({ agentId, items });
    };
    loadRef.current(agentId).then(
      (items) => done(Array.isArray(items) ? items : []),
      () => done([]),
    );
  }, [agentId]);

  useEffect(() => {
    const counter = seq;
    if (enabled) reload();
    return () => {
      counter.current++;
    };
  }, [reload, enabled]);

  const setItems: Dispatch<SetStateAction<T[] | null>> = useCallback(
    (next) =>
      setState((now) => ({
        agentId: now.agentId,
        items:
          typeof next === "function" ? (next as (v: T[] | null) => T[] | null)(now.items) : next,
      })),
    [],
  );
  return { items: state.agentId === agentId ? state.items : null, setItems, reload };
}
