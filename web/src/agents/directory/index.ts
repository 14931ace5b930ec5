// The agent directory: agents the viewer can use or copy.
import type { SettingsTarget } from "../../settings";

export interface AgentDirectoryProps {
  onNavigate(target: SettingsTarget): void;
}

export function AgentDirectory(_props: AgentDirectoryProps) {
  return null;
}
