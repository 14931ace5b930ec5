// TEMPORARY, until the Knowledge area registers these itself: the bio source around the
// profile cards, Settings › Knowledge, and a proposal's dialog opened from "Save to knowledge".
import { useEffect, useState } from "react";
import type { Area } from "../app/plug";
import { onBus } from "../shell/bus";
import { OPEN_KNOWLEDGE_EVENT, type KnowledgeTarget } from "./opener";
import { KnowledgeBioSource, KnowledgeSettingsPage, ProposalDialog } from "./parts";
import { useKnowledgeOverview } from "./store";

function ProposalTarget({ id, onClose }: { id: string; onClose(): void }) {
  const { overview, refresh } = useKnowledgeOverview();
  useEffect(() => void refresh(), [refresh, id]);
  const proposal = overview?.proposals.find((p) => p.id === id);
  if (!proposal) return null;
  return <ProposalDialog proposal={proposal} onClose={onClose} onApproved={() => {}} />;
}

function ProposalTargetHost() {
  const [wanted, setWanted] = useState<string | null>(null);
  useEffect(
    () =>
      onBus<KnowledgeTarget | undefined>(OPEN_KNOWLEDGE_EVENT, (target) => {
        if (target?.proposalId) setWanted(target.proposalId);
      }),
    [],
  );
  return wanted ? <ProposalTarget id={wanted} onClose={() => setWanted(null)} /> : null;
}

export const knowledgeReviewArea: Area = {
  name: "knowledgeReview",
  providers: { knowledgeBios: KnowledgeBioSource },
  settingsPages: { "workspace:knowledge": KnowledgeSettingsPage },
  hosts: [ProposalTargetHost],
};
