// What Knowledge plugs into the rest of the client beyond its own view: the bio source around
// the profile cards, the Settings page, and the pieces the Knowledge view shows.
import { lazyView } from "../app/lazyView";
import { own } from "../app/plug";

/** Settings › Workspace › Knowledge, a chunk of its own; register as "workspace:knowledge". */
export const KnowledgeSettingsPage = own(
  lazyView(() => import("./settings/KnowledgeSettings").then((m) => m.KnowledgeSettings)),
);

/** A provider: give it a place outside "profileCard" in the providers' order. */
export { KnowledgeBioSource } from "./bios/KnowledgeBioSource";
export { BioEditor, type BioEditorProps } from "./bios/BioEditor";
export { bioCacheFor } from "./bios/cache";
export { PageFacts, type PageFactsProps } from "./facts/PageFacts";
export { ProposalList, type ProposalListProps } from "./proposals/ProposalList";
export { ProposalDialog, type ProposalDialogProps } from "./proposals/ProposalDialog";
export { DiffView, type DiffViewProps } from "./DiffView";
