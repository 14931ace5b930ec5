// Targets handed to Knowledge from elsewhere (a project, a message, a profile card): each is
// handled once, by the time it was set, when the view mounts or while it is shown.
import { useEffect, useRef } from "react";
import { OPEN_KNOWLEDGE_EVENT, takeKnowledgeTarget, type KnowledgeTarget } from "../opener";

export function useOpenTargets(handle: (target: KnowledgeTarget) => void, win: Window = window) {
  const latest = useRef(handle);
  useEffect(() => {
    latest.current = handle;
  });
  const handled = useRef<number | null>(null);
  useEffect(() => {
    const take = () => {
      const pending = takeKnowledgeTarget();
      if (!pending || pending.at === handled.current) return;
      handled.current = pending.at;
      latest.current(pending.target);
    };
    take();
    win.addEventListener(OPEN_KNOWLEDGE_EVENT, take);
    return () => win.removeEventListener(OPEN_KNOWLEDGE_EVENT, take);
  }, [win]);
}
