// The price table for runtimes that report no cost, and its editor (workspace owners).
import type { ReactNode } from "react";

export interface PricesSectionProps {
  /** Runs in the range without a cost. */
  unpriced: number;
  onChanged: () => void;
}

export function PricesSection(_props: PricesSectionProps): ReactNode {
  return null;
}
