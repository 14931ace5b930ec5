// What Knowledge plugs into the rest of the client beyond its own view: the bio source around
// the profile cards, the Settings page, and the pieces the Knowledge view shows. Only the
// provider is in the main script; every view here is a chunk fetched on first use.
import { lazyView } from "../app/lazyView";
import { own } from "../app/plug";
import type { BioEditorProps } from "./bios/BioEditor";
import type { PageFactsProps } from "./facts/PageFacts";
import type { ProposalDialogProps } from "./proposals/ProposalDialog";
import type { ProposalListProps } from "./proposals/ProposalList";
import type { DiffViewProps } from "./DiffView";

/** A provider: give it a place outside "profileCard" in the providers' order. */
export { KnowledgeBioSource } from "./bios/KnowledgeBioSource";

/** Settings › Workspace › Knowledge; register as "workspace:knowledge". */
export const KnowledgeSettingsPage = own(
  lazyView(() => import("./settings/KnowledgeSettings").then((m) => m.KnowledgeSettings)),
);

export const PageFacts = lazyView<PageFactsProps>(() =>
  import("./facts/PageFacts").then((m) => m.PageFacts),
);
export const ProposalList = lazyView<ProposalListProps>(() =>
  import("./proposals/ProposalList").then((m) => m.ProposalList),
);
export const ProposalDialog = lazyView<ProposalDialogProps>(() =>
  import("./proposals/ProposalDialog").then((m) => m.ProposalDialog),
);
export const BioEditor = lazyView<BioEditorProps>(() =>
  import("./bios/BioEditor").then((m) => m.BioEditor),
);
export const DiffView = lazyView<DiffViewProps>(() => import("./DiffView").then((m) => m.DiffView));

export type {
  BioEditorProps,
  DiffViewProps,
  PageFactsProps,
  ProposalDialogProps,
  ProposalListProps,
};
