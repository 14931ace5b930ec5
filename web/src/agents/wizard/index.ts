// The new-agent wizard.
import type { SettingsTarget } from "../../settings";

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
}

export function NewAgentWizard(_props: NewAgentWizardProps) {
  return null;
}
