// The stand-in's page in the agent settings frame.
import type { PremadePageProps } from "../../premade";

export function StandInPage(_props: PremadePageProps) {
  return null;
}
