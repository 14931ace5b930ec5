// An agent's What it can do and From its computer sections, and what the wizard shares with
// them: the capability catalogue, template rules, summary sentences and the template choices.
export { AbilitiesSection } from "./AbilitiesSection";
export { InheritsSection } from "./InheritsSection";
export { useCapabilities, loadCapabilities } from "./catalogue";
export {
  abilitiesSentence,
  templateOf,
  applyTemplate,
  changeAbilities,
  setupSentence,
  isEverything,
  type Abilities,
  type TemplateFields,
} from "./logic";
export { TemplateChoices, type TemplateChoicesProps } from "./TemplateChoices";
