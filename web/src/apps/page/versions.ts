// The Versions tab's rules: which releases are listed and what each row offers.
import { countOf, formatSize } from "../../lib/dates";
import type { App, Version } from "../types";

/** Replaced releases are the managers' business only. */
export function listedVersions(app: App): Version[] {
  return app.versions.filter((v) => app.canManage || v.status !== "withdrawn");
}

export function versionLabel(v: Version): string {
  return v.number != null ? `v${v.number}` : "—";
}

/** "Rolled back to v2", when this release brought an earlier one back. */
export function rolledBackText(v: Version): string | null {
  return v.restoredFrom != null ? `Rolled back to v${v.restoredFrom}` : null;
}

/** Who published it and when; for an unpublished release, who made it and when. */
export function whoWhen(v: Version, name: (id: string) => string, stamp: (at: string) => string) {
  const published = !!v.publishedAt;
  const who = published ? v.publishedBy : v.createdBy;
  const at = published ? v.publishedAt! : v.createdAt;
  return [who ? name(who) : "", at ? stamp(at) : ""].filter(Boolean).join(" · ");
}

export function filesText(v: Version): string {
  return [countOf(v.files, "file"), formatSize(v.size)].filter(Boolean).join(" · ");
}

export type VersionAction = "preview" | "publish" | "decline" | "rollback";

/** What a row offers the viewer. */
export function versionActions(app: App, v: Version): VersionAction[] {
  const out: VersionAction[] = [];
  if (v.status !== "declined" && v.status !== "withdrawn") out.push("preview");
  if (app.canManage && v.status === "candidate" && app.pendingRequestId) {
    out.push("publish", "decline");
  }
  if (app.canManage && v.status === "retired" && v.number != null) out.push("rollback");
  return out;
}

export const ROLLBACK_NOTE =
  " Rolling back changes the app, not its data: records keep any fields later releases added.";
