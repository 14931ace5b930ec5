// What the app tab shows: which release, the header's version chip, and the one banner above it.
import { plainText } from "../../lib/live";
import type { App, Version } from "../types";

/** What the frame is asked to show. */
export interface Showing {
  /** The draft, in the preview's data. */
  draft: boolean;
  /** A chosen release other than the draft; null for the live one. */
  versionId: string | null;
}

/** The draft shows when asked, or when nothing is live and no version is chosen. */
export function showing(app: App, asked: { draft?: boolean; versionId?: string | null }): Showing {
  const versionId = asked.versionId ?? null;
  if (asked.draft) return { draft: true, versionId: null };
  if (!app.live && !versionId) return { draft: true, versionId: null };
  // Choosing the live release is the same as showing live.
  if (versionId && app.live?.versionId === versionId) return { draft: false, versionId: null };
  return { draft: false, versionId };
}

/** The chosen release, when one is previewed and the app still lists it. */
export function previewed(app: App, view: Showing): Version | null {
  if (!view.versionId) return null;
  return app.versions.find((v) => v.id === view.versionId) ?? null;
}

/** The header's chip: "v3", "Draft", or "Waiting to be published" for an unnumbered candidate. */
export function headerChip(app: App, view: Showing): string {
  if (view.draft) return "Draft";
  if (view.versionId) {
    const version = previewed(app, view);
    return version?.number != null ? `v${version.number}` : "Waiting to be published";
  }
  return app.live ? `v${app.live.number}` : "Draft";
}

/** The release waiting for a decision. */
export function candidate(app: App): Version | null {
  return app.versions.find((v) => v.status === "candidate") ?? null;
}

/** The first line of a note as plain text, for one-line places; the line is Markdown. */
export function firstLine(note: string | null | undefined): string {
  return plainText((note ?? "").split("\n", 1)[0]!);
}

/** The lines after the first: details of what the release changes in the data. */
export function noteDetails(note: string | null | undefined): string[] {
  return (note ?? "")
    .split("\n")
    .slice(1)
    .map((line) => line.trim())
    .filter(Boolean);
}

export type BannerAction =
  | "restore"
  | "preview-candidate"
  | "back-to-live"
  | "publish-request"
  | "decline-request"
  | "open-live"
  | "publish-draft"
  | "preview-draft";

export interface BannerView {
  kind: "archived" | "request" | "draft" | "preview" | "changed";
  title: string;
  text: string;
  /** Each action with its label, in order. */
  actions: { action: BannerAction; label: string }[];
}

/** The first banner that applies, or null. `who` names the candidate's author. */
export function banner(app: App, view: Showing, who: (id: string) => string): BannerView | null {
  if (app.archivedAt) {
    return {
      kind: "archived",
      title: "Archived.",
      text: " Nobody can open it until it's restored.",
      actions: app.canManage ? [{ action: "restore", label: "Restore" }] : [],
    };
  }
  const waiting = candidate(app);
  if (app.canManage && app.pendingRequestId) {
    const onIt = !!waiting && view.versionId === waiting.id;
    return {
      kind: "request",
      title: `${who(waiting?.createdBy ?? "")} asks to publish a new version.`,
      text: firstLine(waiting?.note) ? ` ${firstLine(waiting?.note)}` : "",
      actions: [
        onIt
          ? { action: "back-to-live", label: "Back to live" }
          : { action: "preview-candidate", label: "Preview it" },
        { action: "publish-request", label: "Publish" },
        { action: "decline-request", label: "Decline" },
      ],
    };
  }
  if (view.draft) {
    return {
      kind: "draft",
      title: "Draft.",
      text: `${app.live ? ` Not published yet: people see v${app.live.number}.` : " Nobody else sees it until it's published."} It shows the preview's data.`,
      actions: [
        ...(app.live ? [{ action: "open-live" as const, label: "Open live" }] : []),
        ...(app.canManage && app.draftChanged
          ? [{ action: "publish-draft" as const, label: "Publish" }]
          : []),
      ],
    };
  }
  if (view.versionId) {
    const version = previewed(app, view);
    const numbered = version?.number != null;
    return {
      kind: "preview",
      title: numbered
        ? `Previewing v${version.number}.`
        : "Previewing what's waiting to be published.",
      text: numbered ? " With today's live data." : " With the preview's data.",
      actions: [{ action: "back-to-live", label: "Back to live" }],
    };
  }
  if (app.live && app.draftChanged) {
    return {
      kind: "changed",
      title: "The draft has changes that aren't published.",
      text: "",
      actions: [{ action: "preview-draft", label: "Preview the draft" }],
    };
  }
  return null;
}
