// Exporting a report's runs as CSV: the server's link first, then the file itself.
import { downloadBlob } from "../../desktop/wrappers";
import { countOf } from "../../lib/dates";
import { errorText } from "../../lib/api/errors";
import type { UsageClient, UsageQuery } from "./client";

export interface ExportDeps {
  client: Pick<UsageClient, "exportLink" | "exportCsv">;
  openLink(url: string): void;
  /** Inside the desktop shell a temporary link downloads nothing; the shell saves instead. */
  inShell: boolean;
  /** The shell's save into Downloads; answers the saved path. */
  saveText(name: string, contents: string): Promise<string | null>;
  toast(message: string, options?: { tone?: "ok" | "danger" }): void;
}

export const csvName = (query: UsageQuery) => `pellmora-usage-${query.from}-to-${query.to}.csv`;

export async function exportUsage(query: UsageQuery, deps: ExportDeps): Promise<void> {
  try {
    const { url, filename, runs } = await deps.client.exportLink(query);
    deps.openLink(url);
    deps.toast(`Exporting ${countOf(runs, "run")}: your browser downloads ${filename}.`);
    return;
  } catch {
    // The file itself below.
  }
  try {
    const blob = await deps.client.exportCsv(query);
    const name = csvName(query);
    if (deps.inShell) {
      const path = await deps.saveText(name, await blob.text());
      deps.toast(path ? `Saved to ${path}.` : `Saved ${name}.`);
    } else {
      downloadBlob(blob, name);
    }
  } catch (error) {
    deps.toast(errorText(error), { tone: "danger" });
  }
}
