// The new-agent wizard, and the context through which a voice host offers setup calls in it.
import type { SettingsTarget } from "../../settings";
import type { PremadeRegistry } from "../premade";

export interface NewAgentWizardProps {
  /** Preselects this computer. */
  gatewayId?: string;
  /** Opens this premade job's set-up flow at once. */
  premade?: string;
  onNavigate(target: SettingsTarget): void;
  /** Closes the wizard: back to the agents tab, or away from the new-agent page. */
  onClose(): void;
  /** Present when the caller can open conversations ("Create and open a private chat"). */
  onOpenConversation?: (id: string) => void;
  /** The premade jobs offered; the app's own by default (tests bring theirs). */
  jobs?: PremadeRegistry;
}

export { NewAgentWizard } from "./NewAgentWizard";
export {
  SetupCallHost,
  offersSetupCall,
  type SetupCallHostValue,
  type SetupCallStatus,
  type SetupForm,
  type FillToolAnswer,
} from "./setupCallHost";
export { FILL_TOOL, REVIEW_TOOL, type ReviewAnswer } from "./setupCall";
