// Who proposed what: the phrases of a proposal's row and its decision dialog, and what
// approving sends.
import type { Proposal } from "../client";

export const TITLE_MAX = 120;
export const NOTE_MAX = 2000;

export interface Proposer {
  /** The person who asked (a proposal from a message), else the agent. */
  id: string | null;
  /** The person an agent worked for, when it proposed for someone. */
  forId: string | null;
  isAgent: boolean;
}

export function proposerOf(p: Proposal): Proposer {
  if (p.sourceMessageId || !p.agentId) {
    return { id: p.requestedBy ?? null, forId: null, isAgent: false };
  }
  return { id: p.agentId, forId: p.requestedBy ?? null, isAgent: true };
}

export const isNewPage = (p: Proposal) => p.pageId === null;

export const dialogTitle = (p: Proposal) =>
  isNewPage(p) ? `New page: ${p.title}` : `Edit to ${p.current?.title ?? p.title}`;

export const staleWarning = (version: number) =>
  `The page changed after the agent read it (now version ${version}). Below is what approving would replace now; check nothing new is lost.`;

/** "Renames it from “A” to “B”." when an edit changes the title. */
export function renameLine(p: Proposal): string {
  const old = p.current?.title;
  if (isNewPage(p) || old === undefined || old === p.title) return "";
  return `Renames it from “${old}” to “${p.title}”.`;
}

export interface Edited {
  title: string;
  body: string;
}

/** What "Approve" sends: nothing as proposed, else the edited body and title. */
export function approval(p: Proposal, edited: Edited | null): Edited | undefined {
  if (!edited) return undefined;
  return { body: edited.body, title: edited.title.trim() || p.title };
}

export const approvedToast = (p: Proposal) =>
  isNewPage(p) ? "Approved: the page is made." : "Approved: the page is updated.";

export const TURNED_DOWN = "Turned down. The page stays as it was.";
export const ONLY_EDITORS = "Only people who can edit this page decide.";
