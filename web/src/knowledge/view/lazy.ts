// The Knowledge page as a chunk of its own, fetched when Knowledge is first opened.
import { lazyView } from "../../app/lazyView";
import type { PageProps } from "../../shell/sidebarSlots";

export const KnowledgePage = lazyView<PageProps>(() =>
  import("./KnowledgePage").then((m) => m.KnowledgePage),
);
