// The poll dialog as a chunk of its own, fetched in idle time or when first opened; keys typed
// before it arrives go to its question.
import { lazyTyped } from "../../app/lazyTyped";

export const PollDialog = lazyTyped(() => import("./PollDialog").then((m) => m.PollDialog));
