// A conversation's guideline for agents, its default answering agent, and their lines.
export { GuidelineCard, GuidelineDialog } from "./GuidelineCard";
export { GuidelineDialogHost, GuidelineLine, openGuidelineDialog } from "./GuidelineLine";
export { GuidelineEditor, type GuidelineEditorProps } from "./GuidelineEditor";
export { HowAgentsRespond } from "./HowAgentsRespond";
export {
  GUIDELINE_MAX,
  counter,
  guidelineOf,
  responderCandidates,
  responderNote,
  responderOptions,
  systemLine,
  type Guideline,
} from "./texts";
