import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useConnection, useLive, useLiveEvents, useLiveWorkspace, useWorkspace } from "../lib/live";
import {
  TYPING_SWEEP_MS,
  applyTypingEvent,
  createTypingTracker,
  sweepTyping,
  typingPhrase,
  type TypingMap,
} from "./typing";
import "./conversation.css";

const EMPTY: TypingMap = new Map();

/** Who else is typing in this conversation or thread, as a map of expiries; empty while not online. */
export function useTypingMap(roomId: string, parentId: string | null): TypingMap {
  const live = useLiveWorkspace();
  const { connection } = useConnection();
  const online = connection === "online";
  const [map, setMap] = useState<TypingMap>(EMPTY);
  const meId = live.viewer.memberId;

  const onEvent = (event: Parameters<typeof applyTypingEvent>[1]) => {
    if (!online) return;
    setMap((m) => applyTypingEvent(m, event, { roomId, parentId, meId, now: Date.now() }));
  };
  useLiveEvents("accepted", onEvent);
  useLiveEvents("workspace", onEvent);

  // A new place, or losing the connection, starts from nobody.
  useEffect(() => {
    setMap(EMPTY);
  }, [roomId, parentId, online]);

  const any = map.size > 0;
  useEffect(() => {
    if (!any) return;
    const timer = setInterval(() => setMap((m) => sweepTyping(m, Date.now())), TYPING_SWEEP_MS);
    return () => clearInterval(timer);
  }, [any]);

  return map;
}

/** The polite line under the list: "Ada is typing…" with three dots; only people are named. */
export function TypingLine({ roomId, parentId }: { roomId: string; parentId: string | null }) {
  const map = useTypingMap(roomId, parentId);
  const members = useLive((s) => s.members);
  const names: string[] = [];
  for (const id of map.keys()) {
    const m = members.get(id);
    if (m && m.kind === "human") names.push(m.displayName);
  }
  const phrase = typingPhrase(names);
  return (
    <div className="pm-typing" role="status" aria-live="polite">
      {phrase && (
        <>
          <span className="pm-typing__dots" aria-hidden="true">
            <span />
            <span />
            <span />
          </span>
          <span className="pm-typing__text">{phrase}…</span>
        </>
      )}
    </div>
  );
}

/**
 * The composer's `onTyping` for one conversation or thread: reports to the server on the
 * tracker's rule, and stops at once on window blur, a hidden page or leaving.
 */
export function useTypingReport(
  roomId: string,
  parentId: string | null,
): (typing: boolean) => void {
  const { setTyping } = useWorkspace();
  const send = useRef(setTyping);
  useEffect(() => {
    send.current = setTyping;
  });
  const tracker = useMemo(
    () => createTypingTracker((typing) => send.current(roomId, parentId, typing)),
    [roomId, parentId],
  );
  useEffect(() => {
    const onHidden = () => {
      if (document.visibilityState === "hidden") tracker.stop();
    };
    const onBlur = () => tracker.stop();
    window.addEventListener("blur", onBlur);
    document.addEventListener("visibilitychange", onHidden);
    return () => {
      window.removeEventListener("blur", onBlur);
      document.removeEventListener("visibilitychange", onHidden);
      tracker.dispose();
    };
  }, [tracker]);
  return useCallback((typing: boolean) => (typing ? tracker.edit("…") : tracker.stop()), [tracker]);
}
