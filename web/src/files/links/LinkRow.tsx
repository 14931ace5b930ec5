// One public link: who made it, its state, what it holds, how long it works, and what may be
// done with it.
import { useState } from "react";
import { countOf, firstName } from "../../lib/dates";
import { Button, ConfirmButton, IconButton, useToast } from "../../ui";
import { openLink } from "../../desktop";
import type { PublicLink, PublicLinksClient } from "./client";
import { useCopyLink } from "./copy";
import { expiryText, shortDate } from "./expiry";
import "./links.css";

const STATUS: Record<string, string> = {
  pending: "Waiting",
  active: "Public",
  expired: "Expired",
  declined: "Declined",
  revoked: "Revoked",
};

export function statusLabel(link: Pick<PublicLink, "status" | "paused">): string {
  if (link.status === "active" && link.paused) return "Paused";
  return STATUS[link.status] ?? link.status;
}

/** The agent behind a request: named by `requestedByAgent`, or by `createdBy` when that is a flag. */
export function requestAgentId(link: Pick<PublicLink, "requestedByAgent" | "createdBy">) {
  const by = link.requestedByAgent as unknown;
  return typeof by === "string" ? by : (link.createdBy ?? null);
}

export interface LinkTitleInput {
  viewerId: string;
  /** A member's display name. */
  nameOf: (memberId: string | null | undefined) => string;
  /** The settings list names its links. */
  showName?: boolean;
}

export function linkTitle(link: PublicLink, input: LinkTitleInput): string {
  if (input.showName && link.name) return link.name;
  if (link.status === "pending") return `${input.nameOf(requestAgentId(link))} asks to share it`;
  if (link.createdBy) {
    const who = link.createdBy === input.viewerId ? "you" : firstName(input.nameOf(link.createdBy));
    return `Made by ${who}`;
  }
  return "Public link";
}

/** "Version 2 · downloads off · 4 views · Expires in 6 days". */
export function linkMeta(link: PublicLink, now: Date): string {
  const parts: string[] = [];
  if (link.kind === "thread") {
    parts.push(
      `${countOf(link.messageCount ?? 0, "message")}, ${countOf(link.fileCount ?? 0, "file")}`,
    );
  } else {
    parts.push(`Version ${link.version ?? 1}`);
    parts.push(link.allowDownload ? "downloads on" : "downloads off");
  }
  if (link.status !== "pending") parts.push(countOf(link.views ?? 0, "view"));
  if (link.status === "active") parts.push(expiryText(link.expiresAt, now));
  else if (link.status === "revoked" && link.revokedAt) {
    parts.push(`revoked ${shortDate(link.revokedAt)}`);
  }
  return parts.join(" · ");
}

export interface LinkRowProps extends LinkTitleInput {
  link: PublicLink;
  client: Pick<PublicLinksClient, "revoke" | "regenerate" | "decline">;
  /** The changed link as the server answered it. */
  onChanged: (link: PublicLink) => void;
  /** Opens the approve dialog for a request; "Review" shows only when given. */
  onReview?: (link: PublicLink) => void;
  now?: () => Date;
}

export function LinkRow({
  link,
  client,
  onChanged,
  onReview,
  now = () => new Date(),
  ...title
}: LinkRowProps) {
  const toast = useToast();
  const copy = useCopyLink();
  const [busy, setBusy] = useState(false);
  const act = async (run: () => Promise<PublicLink>, done: string) => {
    setBusy(true);
    try {
      onChanged(await run());
      toast(done);
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  const active = link.status === "active";
  return (
    <div className="pm-link-row" data-status={link.status}>
      <div className="pm-link-row__head">
        <span className="pm-link-row__title">{linkTitle(link, title)}</span>
        <span className="pm-link-row__pill" data-status={link.paused ? "paused" : link.status}>
          {statusLabel(link)}
        </span>
      </div>
      <div className="pm-link-row__meta">{linkMeta(link, now())}</div>
      {active && link.paused && (
        <p className="pm-link-row__note">
          Public links are off in this workspace, so it's paused. It works again if they're turned
          back on.
        </p>
      )}
      {active && link.sourceDeleted && (
        <p className="pm-link-row__note">
          The file was deleted. This snapshot still works until it's revoked or expires.
        </p>
      )}
      <div className="pm-link-row__actions">
        {active && link.url && (
          <>
            <IconButton
              icon="copy"
              size="sm"
              label="Copy link"
              onClick={() => void copy(link.url!)}
            />
            <IconButton
              icon="external-link"
              size="sm"
              label="Open link"
              onClick={() => openLink(link.url!)}
            />
          </>
        )}
        {link.status === "pending" && link.canDecide && (
          <>
            {onReview && (
              <Button size="sm" variant="secondary" onClick={() => onReview(link)}>
                Review
              </Button>
            )}
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              onClick={() => void act(() => client.decline(link.id), "Declined")}
            >
              Decline
            </Button>
          </>
        )}
        {active && link.canManage && (
          <>
            <ConfirmButton
              confirmLabel="The old address stops working"
              disabled={busy}
              onConfirm={() => void act(() => client.regenerate(link.id), "New address made")}
            >
              New address
            </ConfirmButton>
            <ConfirmButton
              confirmLabel="Revoke for everyone"
              disabled={busy}
              onConfirm={() => void act(() => client.revoke(link.id), "Link revoked")}
            >
              Revoke
            </ConfirmButton>
          </>
        )}
      </div>
    </div>
  );
}
