import { useState } from "react";
import { Icon } from "../icons/Icon";
import type { IconName, BrandName } from "../icons/names";
import type { FeedService } from "../../integrations/feeds/services";
import { AgentPortrait } from "./AgentPortrait";
import { avatarColor, initialsOf } from "./hashes";
import { useHandlePhoto } from "./photos";

export interface AvatarProps {
  name?: string;
  handle?: string | null;
  kind?: "human" | "agent";
  size?: number;
  /** Breathes while the agent works. */
  working?: boolean;
  offline?: boolean;
  photo?: string | null;
  memberId?: string | null;
  className?: string;
}

/** Who an avatar shows, as a workspace member record has it. */
export interface AvatarPerson {
  id: string;
  displayName: string;
  handle?: string | null;
  photoUrl?: string | null;
}

/**
 * The avatar props of a person. Every place that shows a member goes through here, so the
 * colour is hashed from the same text (the handle, else the name) wherever they appear.
 */
export function personAvatar(
  person: AvatarPerson | null | undefined,
  name?: string,
): Pick<AvatarProps, "name" | "handle" | "photo" | "memberId"> {
  return {
    name: name || person?.displayName || undefined,
    handle: person?.handle,
    photo: person?.photoUrl,
    memberId: person?.id,
  };
}

export function Avatar({
  name = "?",
  handle,
  kind = "human",
  size = 32,
  working,
  offline,
  photo,
  memberId,
  className,
}: AvatarProps) {
  const registered = useHandlePhoto(handle);
  const [failed, setFailed] = useState<string | null>(null);
  const classes = ["pm-avatar"];
  if (kind === "agent") classes.push("pm-avatar--agent");
  if (working) classes.push("pm-avatar--working");
  if (offline) classes.push("pm-avatar--offline");
  if (className) classes.push(className);

  if (kind === "agent") {
    return (
      <span
        className={classes.join(" ")}
        role="img"
        aria-label={`${name}, agent`}
        style={{ width: size, height: size }}
      >
        <AgentPortrait identity={memberId || handle || name} size={size} />
      </span>
    );
  }

  const src = photo || registered;
  const showPhoto = src && failed !== src;
  if (showPhoto) classes.push("pm-avatar--photo");
  return (
    <span
      className={classes.join(" ")}
      role="img"
      aria-label={name}
      style={{
        width: size,
        height: size,
        fontSize: size * 0.38,
        background: showPhoto ? undefined : `var(--avatar-${avatarColor(handle, name)})`,
      }}
    >
      {showPhoto ? (
        <img src={src} alt="" width={size} height={size} onError={() => setFailed(src)} />
      ) : (
        <span aria-hidden>{initialsOf(name)}</span>
      )}
    </span>
  );
}

/** The feed services' glyphs, repeated from their table to keep it out of the first paint. */
export const FEED_ICONS: Record<FeedService, IconName | BrandName> = {
  linear: "list-checks",
  sentry: "triangle-alert",
  pagerduty: "bell",
  vercel: "vercel",
  jira: "ticket",
  stripe: "stripe",
  bitbucket: "bitbucket",
};

export interface BotAvatarProps {
  name?: string;
  /** "github", a feed kind, or anything else for initials. */
  kind?: string;
  size?: number;
  className?: string;
}

export function BotAvatar({ name = "?", kind = "custom", size = 32, className }: BotAvatarProps) {
  const feed = (FEED_ICONS as Partial<Record<string, IconName | BrandName>>)[kind];
  const drawn = kind === "github" || feed;
  return (
    <span
      className={`pm-avatar pm-avatar--bot${drawn ? " pm-avatar--feed" : ""}${className ? ` ${className}` : ""}`}
      role="img"
      aria-label={`${name}, bot`}
      data-kind={kind}
      style={{
        width: size,
        height: size,
        fontSize: size * 0.38,
        background: drawn ? undefined : `var(--avatar-${avatarColor(null, name)})`,
      }}
    >
      {kind === "github" ? (
        <Icon name="github" size={size * 0.6} />
      ) : feed ? (
        <Icon name={feed} size={size * 0.56} />
      ) : (
        <span aria-hidden>{initialsOf(name)}</span>
      )}
    </span>
  );
}

export interface StatusDotProps {
  status?: "offline" | "online" | "waiting";
  agent?: boolean;
  className?: string;
}

export function StatusDot({ status = "offline", agent, className }: StatusDotProps) {
  return (
    <span
      className={`pm-status-dot pm-status-dot--${status}${agent ? " pm-status-dot--agent" : ""}${className ? ` ${className}` : ""}`}
      role="img"
      aria-label={status}
    />
  );
}
