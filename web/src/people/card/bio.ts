// The bio line of a pinned card. The bio itself belongs to Knowledge, which provides a source;
// without one the card shows no bio line.
import { createContext, useContext } from "react";

export interface MemberBio {
  /** What they look after. */
  responsibilities?: string | null;
  /** What they're working on. */
  goals?: string | null;
}

export interface BioSource {
  /** The member's bio; null when they have none. */
  read(memberId: string): Promise<MemberBio | null>;
  /** Opens the member's bio in Knowledge. */
  open(memberId: string): void;
}

const BioContext = createContext<BioSource | null>(null);

export const BioSourceProvider = BioContext.Provider;

export function useBioSource(): BioSource | null {
  return useContext(BioContext);
}

export const BIO_LIMIT = 140;

/** One line of a bio field: list markers gone, lines joined with " · ", cut to 140. */
export function bioText(text: string | null | undefined): string {
  return (text ?? "")
    .split("\n")
    .map((line) => line.replace(/^\s*[-*+](?=\s|$)\s*/, "").trim())
    .filter(Boolean)
    .join(" · ")
    .slice(0, BIO_LIMIT);
}
