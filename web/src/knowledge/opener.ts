// Opening Knowledge from anywhere: the target waits here until the Knowledge view takes it.

export const OPEN_KNOWLEDGE_EVENT = "pellmora:open-knowledge";

export interface KnowledgeTarget {
  pageId?: string;
  memberId?: string;
  slug?: string;
  query?: string;
  proposalId?: string;
}

export interface PendingKnowledge {
  target: KnowledgeTarget;
  /** When it was set: the view handles each target once by this stamp. */
  at: number;
}

let pending: PendingKnowledge | null = null;

/** Keeps the target with the time and asks the shell to show Knowledge. */
export function openKnowledge(
  target: KnowledgeTarget,
  win: Window = window,
  now: () => number = Date.now,
): void {
  pending = { target, at: now() };
  win.dispatchEvent(new CustomEvent(OPEN_KNOWLEDGE_EVENT, { detail: target }));
}

/** The target not yet handled, taken once. */
export function takeKnowledgeTarget(): PendingKnowledge | null {
  const taken = pending;
  pending = null;
  return taken;
}
