// The panel's life: the state it is handed, the enter and leave phases, the clock, and the
// actions with their busy and error feedback.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../lib/native";
import type { NavTarget, TrayAction, TrayHost } from "./host";
import { readPanelState, type PanelState, type WaitingItem } from "./model";
import { requestKey } from "./texts";

export type Phase = "in" | "shown" | "out";

/** How long an answered request keeps its spinner when no new snapshot drops it. */
export const ANSWER_BUSY_MS = 4000;
export const CLOCK_MS = 1000;
export const GATEWAY_BUSY = "gateway";

const ignore = () => {};

export interface Panel {
  /** Null until the first state arrives. */
  state: PanelState | null;
  phase: Phase;
  now: number;
  busy: string | null;
  error: string | null;
  askOpen: boolean;
  setAskOpen(open: boolean): void;
  workspacesOpen: boolean;
  setWorkspacesOpen(open: boolean): void;
  turningOff: boolean;
  open(target: NavTarget | null): void;
  setPaused(paused: boolean): void;
  answer(item: WaitingItem, yes: boolean): void;
  turnOffOnce(): void;
}

function actionFor(item: WaitingItem, yes: boolean): TrayAction {
  return item.kind === "permission"
    ? { type: "permission", requestId: item.id, decision: yes ? "allow" : "deny" }
    : { type: "approval", runId: item.id, approve: yes };
}

export function usePanel(host: TrayHost): Panel {
  const [state, setState] = useState<PanelState | null>(null);
  const [phase, setPhase] = useState<Phase>(host.inShell ? "in" : "shown");
  const [now, setNow] = useState(() => Date.now());
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [askOpen, setAskOpen] = useState(false);
  const [workspacesOpen, setWorkspacesOpen] = useState(false);
  const [turningOff, setTurningOff] = useState(false);
  const answerTimers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const id = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(id);
  }, []);

  useEffect(() => {
    if (!host.inShell) return;
    let live = true;
    let frames: number[] = [];
    const fetchState = () => {
      host.invoke("tray_state").then((value) => {
        if (live) setState(readPanelState(value));
      }, ignore);
    };
    // Two frames, so the browser paints the "in" look before the transition to "shown".
    const enter = () => {
      frames.forEach(cancelAnimationFrame);
      setPhase("in");
      setAskOpen(false);
      setWorkspacesOpen(false);
      setError(null);
      frames = [requestAnimationFrame(() => (frames = [requestAnimationFrame(shown)]))];
    };
    const shown = () => {
      if (live) setPhase("shown");
    };
    const stops = [
      host.listen("tray:state", (payload) => setState(readPanelState(payload))),
      host.listen("tray:refresh", () => {
        enter();
        fetchState();
        host.invoke("gateway_status").catch(ignore);
      }),
      host.listen("tray:leave", () => {
        frames.forEach(cancelAnimationFrame);
        setPhase("out");
      }),
    ];
    fetchState();
    enter();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") host.invoke("tray_hide_panel").catch(ignore);
    };
    window.addEventListener("keydown", onKey);
    return () => {
      live = false;
      frames.forEach(cancelAnimationFrame);
      stops.forEach((stop) => stop());
      window.removeEventListener("keydown", onKey);
    };
  }, [host]);

  useEffect(() => {
    const timers = answerTimers.current;
    return () => {
      timers.forEach(clearTimeout);
      timers.clear();
    };
  }, []);

  const open = useCallback(
    (target: NavTarget | null) => {
      host.invoke("tray_open_main", { target }).catch(ignore);
    },
    [host],
  );

  const setPaused = useCallback(
    (paused: boolean) => {
      setBusy(GATEWAY_BUSY);
      setError(null);
      host
        .invoke(paused ? "gateway_pause" : "gateway_resume")
        .catch((e: unknown) => setError(errorText(e)))
        .finally(() => setBusy((b) => (b === GATEWAY_BUSY ? null : b)));
    },
    [host],
  );

  const answer = useCallback(
    (item: WaitingItem, yes: boolean) => {
      const key = requestKey(item);
      setBusy(key);
      setError(null);
      host.emitTo("main", "tray:action", actionFor(item, yes)).catch((e: unknown) => {
        setError(errorText(e));
      });
      const timer = setTimeout(() => {
        answerTimers.current.delete(timer);
        setBusy((b) => (b === key ? null : b));
      }, ANSWER_BUSY_MS);
      answerTimers.current.add(timer);
    },
    [host],
  );

  const turnOffOnce = useCallback(() => {
    setTurningOff(true);
    host
      .invoke("keep_awake_once", { until: null, off: true })
      .catch(ignore)
      .finally(() => setTurningOff(false));
  }, [host]);

  return {
    state,
    phase,
    now,
    busy,
    error,
    askOpen,
    setAskOpen,
    workspacesOpen,
    setWorkspacesOpen,
    turningOff,
    open,
    setPaused,
    answer,
    turnOffOnce,
  };
}
