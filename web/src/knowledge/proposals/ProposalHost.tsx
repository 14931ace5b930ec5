// The decision dialog for a proposal asked for by id: one saved from a message, opened once
// Knowledge shows.
import { useEffect, useState } from "react";
import { useWorkspace } from "../../lib/live";
import type { Proposal } from "../client";
import { onOpenProposal } from "../proposalOpen";
import type { ProposalHostProps } from "../slots";
import { overviewStoreFor } from "../store";
import { ProposalDialog } from "./ProposalDialog";

export function ProposalHost({ onApproved }: ProposalHostProps) {
  const { api } = useWorkspace();
  // Kept as it was asked for: the overview drops it once it is decided.
  const [shown, setShown] = useState<Proposal | null>(null);
  useEffect(
    () =>
      onOpenProposal((id) => {
        const found = overviewStoreFor(api)
          .getSnapshot()
          .overview?.proposals.find((p) => p.id === id);
        if (found) setShown(found);
      }),
    [api],
  );
  if (!shown) return null;
  return (
    <ProposalDialog
      key={shown.id}
      proposal={shown}
      onClose={() => setShown(null)}
      onApproved={onApproved}
    />
  );
}
