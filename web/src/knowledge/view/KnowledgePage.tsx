// The Knowledge page's chunk: the view with the parts the rest of the area plugs into it.
import type { PageProps } from "../../shell/sidebarSlots";
import { BioView } from "../bios/BioView";
import { PageFacts } from "../facts/PageFacts";
import { ProposalHost } from "../proposals/ProposalHost";
import { ProposalList } from "../proposals/ProposalList";
import { KnowledgeSlotsProvider, type KnowledgeSlots, type PageSectionProps } from "../slots";
import { KnowledgeView } from "./KnowledgeView";

function FactsSection({ answer, reload }: PageSectionProps) {
  return <PageFacts page={answer.page} entries={answer.entries} onChanged={reload} />;
}

const SLOTS: KnowledgeSlots = { PageFacts: FactsSection, ProposalList, ProposalHost, BioView };

export function KnowledgePage({ compact }: PageProps) {
  return (
    <KnowledgeSlotsProvider value={SLOTS}>
      <KnowledgeView compact={compact} />
    </KnowledgeSlotsProvider>
  );
}
