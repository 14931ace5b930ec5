// What a profile card says about a person or an agent.
import { useEffect, useMemo, useState } from "react";
import type { Member } from "../../lib/live";
import { firstName, useWorkspace } from "../../lib/live";
import { hasFeature } from "../../lib/api/features";
import { EmojiGlyph } from "../../emoji";
import { Avatar, Badge, Button, StatusDot, personAvatar } from "../../ui";
import { usePresenceOf, type Presence } from "../presence";
import { activeStatus, untilPhrase } from "../status";
import { timeLine, zoneLabel } from "../../lib/dates";
import { useHandleStatus } from "../statusMap";
import { bioText, useBioSource, type MemberBio } from "./bio";

export const AGENTS_SHOWN = 3;

const PRESENCE_LINE: Record<Presence, string | null> = {
  online: "Active",
  away: "Away",
  offline: "Offline",
  unknown: null,
};
const PRESENCE_DOT = { online: "online", away: "waiting", offline: "offline" } as const;

export interface ProfileCardProps {
  member: Member;
  /** A hover card: the about text is clamped, with the full text as its tooltip. */
  hover?: boolean;
  /** Read again every 30 s by the layer. */
  now?: Date;
  onMessage?: () => void;
  onEditProfile?: () => void;
  onOpenAgent?: (agentId: string) => void;
  /** Closes the card before the bio opens elsewhere. */
  onClose?: () => void;
}

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** The agents a person owns themselves (not the workspace's), not removed. */
export function agentsOwnedBy(members: Iterable<Member>, ownerId: string): Member[] {
  const owned: Member[] = [];
  for (const m of members) {
    if (m.kind !== "agent" || m.removedAt || m.agent?.ownerMemberId !== ownerId) continue;
    if (m.agent?.ownership === "workspace") continue;
    owned.push(m);
  }
  return owned.sort((a, b) => a.displayName.localeCompare(b.displayName));
}

export function ProfileCard(props: ProfileCardProps) {
  return props.member.kind === "agent" ? <AgentCard {...props} /> : <PersonCard {...props} />;
}

function PresenceLine({ presence }: { presence: Presence }) {
  const line = PRESENCE_LINE[presence];
  if (!line || presence === "unknown") return null;
  return (
    <div className="pm-profile-card__presence">
      <StatusDot status={PRESENCE_DOT[presence]} />
      {line}
    </div>
  );
}

function TimeLine({ zone, now }: { zone: string; now: Date }) {
  const line = zone ? timeLine(zone, now) : null;
  if (!line) return null;
  return (
    <div className="pm-profile-card__time" title={zoneLabel(zone, now)}>
      {line}
    </div>
  );
}

function PersonCard({
  member,
  hover,
  now = new Date(),
  onMessage,
  onEditProfile,
  onOpenAgent,
  onClose,
}: ProfileCardProps) {
  const ws = useWorkspace();
  const presence = usePresenceOf(member.id);
  const own = ws.me?.id === member.id;
  const [allAgents, setAllAgents] = useState(false);
  const agents = useMemo(
    () => agentsOwnedBy(ws.state.members.values(), member.id),
    [ws.state.members, member.id],
  );
  const name = text(member.displayName);
  const pronouns = text(member.pronouns);
  const title = text(member.title);
  const about = text(member.about);
  const zone = text(member.timeZone);
  // The layer's status map changes just after a status expires; reading it re-renders then.
  useHandleStatus(member.handle);
  const status = activeStatus(member.status, Math.max(now.getTime(), Date.now()));
  const until = status?.expiresAt ? untilPhrase(status.expiresAt, now) : "";
  const blank = !own && !title && !about && !zone;
  const shownAgents = allAgents ? agents : agents.slice(0, AGENTS_SHOWN);

  return (
    <div className="pm-profile-card__body">
      <PresenceLine presence={presence} />
      <Avatar {...personAvatar(member, name || "Your name")} size={72} />
      <div className="pm-profile-card__name">{name || "Your name"}</div>
      <div className="pm-profile-card__handle">
        {member.handle && <span>@{member.handle}</span>}
        {pronouns && <span>{` · ${pronouns}`}</span>}
        {member.role === "owner" && <Badge tone="neutral">owner</Badge>}
      </div>
      {status && (
        <div className="pm-profile-card__status">
          {status.emoji && <EmojiGlyph emoji={status.emoji} />}
          <span>{text(status.text) || "Status set"}</span>
          {until && <span className="pm-profile-card__until">{capitalise(until)}</span>}
        </div>
      )}
      {title && <div className="pm-profile-card__title">{title}</div>}
      <TimeLine zone={zone} now={now} />
      {about && (
        <p
          className={`pm-profile-card__about${hover ? " pm-profile-card__about--clamped" : ""}`}
          title={hover ? about : undefined}
        >
          {about}
        </p>
      )}
      {blank && (
        <p className="pm-profile-card__empty">
          {`${firstName(name) || "They"} hasn't filled in a profile yet.`}
        </p>
      )}
      {agents.length > 0 && (
        <section className="pm-profile-card__agents" aria-label="Their agents">
          <div className="pm-profile-card__label">
            {agents.length === 1 ? "Their agent" : `Their agents · ${agents.length}`}
          </div>
          <ul>
            {shownAgents.map((agent) => (
              <li key={agent.id}>
                <button
                  type="button"
                  className="pm-profile-card__agent"
                  onClick={() => onOpenAgent?.(agent.id)}
                >
                  <Avatar {...personAvatar(agent)} kind="agent" size={20} />
                  {agent.displayName}
                </button>
              </li>
            ))}
          </ul>
          {!allAgents && agents.length > AGENTS_SHOWN && (
            <button
              type="button"
              className="pm-profile-card__more"
              onClick={() => setAllAgents(true)}
            >
              {`+${agents.length - AGENTS_SHOWN} more`}
            </button>
          )}
        </section>
      )}
      {!hover && hasFeature(ws.state.workspace, "knowledge") && (
        <BioLine memberId={member.id} own={own} onClose={onClose} />
      )}
      <div className="pm-profile-card__actions">
        {own ? (
          <Button variant="secondary" onClick={onEditProfile}>
            Edit your profile
          </Button>
        ) : (
          <Button variant="primary" onClick={onMessage}>
            Message
          </Button>
        )}
      </div>
    </div>
  );
}

function BioLine({
  memberId,
  own,
  onClose,
}: {
  memberId: string;
  own: boolean;
  onClose?: () => void;
}) {
  const source = useBioSource();
  const [bio, setBio] = useState<{ memberId: string; bio: MemberBio | null } | null>(null);
  useEffect(() => {
    if (!source) return;
    let live = true;
    source.read(memberId).then(
      (read) => live && setBio({ memberId, bio: read }),
      () => live && setBio({ memberId, bio: null }),
    );
    return () => {
      live = false;
    };
  }, [source, memberId]);
  if (!source || bio?.memberId !== memberId) return null;
  const looksAfter = bioText(bio.bio?.responsibilities);
  const workingOn = bioText(bio.bio?.goals);
  const openBio = () => {
    onClose?.();
    source.open(memberId);
  };
  if (!looksAfter && !workingOn) {
    if (!own) return null;
    return (
      <button type="button" className="pm-profile-card__bio" onClick={openBio}>
        Write your bio: what you look after, what you&apos;re working on
      </button>
    );
  }
  return (
    <button type="button" className="pm-profile-card__bio" title="Open their bio" onClick={openBio}>
      {looksAfter && (
        <span className="pm-profile-card__bio-row">
          <span className="pm-profile-card__label">Looks after</span> {looksAfter}
        </span>
      )}
      {workingOn && (
        <span className="pm-profile-card__bio-row">
          <span className="pm-profile-card__label">Working on</span> {workingOn}
        </span>
      )}
    </button>
  );
}

function AgentCard({ member, now = new Date() }: ProfileCardProps) {
  const ws = useWorkspace();
  const presence = usePresenceOf(member.id);
  const purpose = text(member.agent?.purpose) || text(member.about);
  const ownerId = member.agent?.ownerMemberId ?? null;
  const owner = ownerId ? ws.member(ownerId) : undefined;
  const yours = !!ownerId && ownerId === ws.me?.id;
  return (
    <div className="pm-profile-card__body">
      <PresenceLine presence={presence} />
      <Avatar {...personAvatar(member)} kind="agent" size={72} />
      <div className="pm-profile-card__name">{member.displayName}</div>
      <div className="pm-profile-card__handle">
        {member.handle && <span>@{member.handle}</span>}
        <Badge tone="agent">agent</Badge>
      </div>
      <p className="pm-profile-card__about">{purpose || "No purpose written down yet."}</p>
      {yours ? (
        <div className="pm-profile-card__owner">Yours</div>
      ) : (
        owner && (
          <>
            <div className="pm-profile-card__owner">{`Owned by ${owner.displayName}`}</div>
            <TimeLine zone={text(owner.timeZone)} now={now} />
          </>
        )
      )}
    </div>
  );
}
