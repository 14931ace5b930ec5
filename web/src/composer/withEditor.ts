// The composer with its editor: a chunk of its own, so a conversation never waits for it.
export { Composer } from "./Composer";
export { ComposerEditorSlot } from "./EditComposer";
