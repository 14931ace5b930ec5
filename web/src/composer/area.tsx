// What the composer adds: the inline editor of rows. Its editor is a chunk of its own, fetched
// as the workspace opens.
import type { Area } from "../app/plug";
import { ComposerEditorSlot, preloadComposer } from ".";

export const composerArea: Area = {
  name: "composer",
  messageSlots: { editor: (props) => <ComposerEditorSlot {...props} /> },
  preload: [preloadComposer],
};
