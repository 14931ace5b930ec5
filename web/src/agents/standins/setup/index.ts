// "New stand-in": the set-up flow of the stand-in job.
import type { PremadeFlowProps } from "../../premade";

export function StandInSetup(_props: PremadeFlowProps) {
  return null;
}
