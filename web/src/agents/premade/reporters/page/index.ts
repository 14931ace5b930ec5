// The status reporter's settings page.
import type { PremadePageProps } from "../../registry";

export function ReporterPage(_props: PremadePageProps) {
  return null;
}
