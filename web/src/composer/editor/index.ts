// The composer's rich-text editor: set-up, nodes, keys, Markdown out and in, links and drafts.
export {
  setPlainText,
  useComposerEditor,
  type ComposerEditorOptions,
  type ComposerKeys,
} from "./useComposerEditor";
export { EditorArea } from "./EditorArea";
export { toMarkdown, unescapeMarkdown } from "./serialize";
export { looksLikeMarkdown, markdownToHtml } from "./paste";
export { readDraft, writeDraft, DRAFTS_KEY } from "./drafts";
export { linkAddress, isAllowedHref, type LinkAddress } from "./links";
export { LinkEditor } from "./LinkEditor";
export { insertMention, insertRoomRef, type MentionTarget, type RoomRefTarget } from "./nodes";
