// Where the Knowledge view and the page view show what other parts of the area build: a page's
// facts, its open proposals and their decision dialog, and bios. Each is optional; the view
// leaves the place empty without it.
import { createContext, useContext, type ComponentType } from "react";
import type { Page, PageAnswer, Proposal } from "./client";

export interface PageSectionProps {
  answer: PageAnswer;
  /** Loads the page again after a change. */
  reload(): void;
}

/** What the reader does for the parts it shows. */
export interface ReaderActions {
  onOpenPage(pageId: string): void;
  onOpenSlug(slug: string): void;
  /** Opens the New page dialog with this title. */
  onNewPage(title: string): void;
}

export interface ProposalListProps {
  proposals: readonly Proposal[];
  /** Approved: the page it made or changed, to open. */
  onApproved(pageId: string): void;
}

export interface ProposalHostProps {
  onApproved(pageId: string): void;
}

export interface BioViewProps extends ReaderActions {
  memberId: string;
  /** Opens the bio's page history. */
  onHistory(page: Pick<Page, "id" | "title" | "version" | "canEdit">): void;
}

export interface KnowledgeSlots {
  /** A page's facts with their review, after the body. */
  PageFacts?: ComponentType<PageSectionProps>;
  /** Proposal rows: "Waiting for you" in the list and a page's open proposals. */
  ProposalList?: ComponentType<ProposalListProps>;
  /** The decision dialog's host; it listens through `onOpenProposal`. */
  ProposalHost?: ComponentType<ProposalHostProps>;
  /** A person's bio in the reader. */
  BioView?: ComponentType<BioViewProps>;
}

const SlotsContext = createContext<KnowledgeSlots>({});

export const KnowledgeSlotsProvider = SlotsContext.Provider;

export function useKnowledgeSlots(): KnowledgeSlots {
  return useContext(SlotsContext);
}
