// The Knowledge page's chunk: the view with the parts the rest of the area plugs into it.
import type { PageProps } from "../../shell/sidebarSlots";
import { KnowledgeSlotsProvider, type KnowledgeSlots } from "../slots";
import { KnowledgeView } from "./KnowledgeView";

/** Facts, proposals and bios, built elsewhere in the area, are added here. */
const SLOTS: KnowledgeSlots = {};

export function KnowledgePage({ compact }: PageProps) {
  return (
    <KnowledgeSlotsProvider value={SLOTS}>
      <KnowledgeView compact={compact} />
    </KnowledgeSlotsProvider>
  );
}
