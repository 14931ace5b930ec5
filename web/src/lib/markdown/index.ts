// The one Markdown renderer of the client and the surface that shows what it renders.
export { renderBody, renderWithoutMedia, type BodyOptions } from "./render";
export { plainExcerpt, isSpecial, type SpecialFields } from "./text";
export {
  isLinkTarget,
  linkCandidates,
  suppressPreview,
  webUrl,
  MAX_LINK_CANDIDATES,
} from "./links";
export {
  CODE_LANGUAGES,
  PLAIN_TEXT,
  codeLanguage,
  guessLanguage,
  type CodeLanguage,
} from "./languages";
export {
  contextFromLookups,
  contextReads,
  getRenderContext,
  setRenderContext,
  type ContextRead,
  type ContextReads,
  type RenderContext,
} from "./context";
export {
  MarkdownSurface,
  useMarkdownSurface,
  type MarkdownSurfaceProps,
  type OpenLink,
} from "./MarkdownSurface";
