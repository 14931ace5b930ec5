import { memo, type ReactNode } from "react";
import { Avatar, Icon, PaneHeader, StatusDot, personAvatar } from "../ui";
import { RoomTile } from "../rooms";
import type { Conversation, Member } from "../lib/live";
import { dmSubtitle, roomSubtitle, type Participants } from "./subtitles";
import type { PresenceWord } from "./presence";

interface Back {
  label: string;
  onClick: () => void;
}

export interface RoomHeaderProps {
  conversation: Conversation;
  participants: Participants;
  /** The room's agents for a private room, else the agents the user can use. */
  agentCount: number;
  compact: boolean;
  actions: ReactNode;
  back?: Back;
  /** Absent: the glyph is not a button. */
  onEditRoom?: () => void;
}

export const RoomHeader = memo(function RoomHeader({
  conversation: c,
  participants,
  agentCount,
  compact,
  actions,
  back,
  onEditRoom,
}: RoomHeaderProps) {
  const archived = !!c.archivedAt;
  const glyph = archived ? (
    <Icon name="archive" size={18} />
  ) : onEditRoom ? (
    <button
      type="button"
      className="pm-conv__glyph-button"
      aria-label="Edit room"
      title="Change the room's icon, name or topic"
      onClick={onEditRoom}
    >
      <RoomTile room={c} size={24} />
    </button>
  ) : (
    <RoomTile room={c} size={24} />
  );
  const subtitle = roomSubtitle({
    topic: typeof c.topic === "string" ? c.topic : null,
    archived,
    private: !!c.private,
    people: participants.people.length,
    agents: agentCount,
    compact,
  });
  return (
    <PaneHeader
      glyph={glyph}
      title={c.name ?? ""}
      subtitle={subtitle || undefined}
      actions={actions}
      back={back}
    />
  );
});

export interface DmHeaderProps {
  conversation: Conversation;
  title: string;
  me: Member | undefined;
  participants: Participants;
  /** The other person of a one-to-one conversation with a person. */
  person: Member | null;
  presence: PresenceWord | null;
  actions: ReactNode;
  back?: Back;
}

export const DmHeader = memo(function DmHeader({
  conversation: c,
  title,
  me,
  participants,
  person,
  presence,
  actions,
  back,
}: DmHeaderProps) {
  let glyph: ReactNode = <Icon name="user" size={18} />;
  if (c.purpose === "notes" && me) {
    glyph = <Avatar {...personAvatar(me)} size={24} />;
  } else if (person) {
    glyph = (
      <span className="pm-conv__face">
        <Avatar {...personAvatar(person)} size={24} />
        {presence && (
          <StatusDot
            status={presence === "Online" ? "online" : presence === "Away" ? "waiting" : "offline"}
          />
        )}
      </span>
    );
  } else if (c.purpose === "agent_chat") {
    glyph = <Icon name="bot" size={18} />;
  } else if (participants.people.length > 2) {
    glyph = <Icon name="users" size={18} />;
  }
  const subtitle = dmSubtitle({ conversation: c, meId: me?.id, participants, person, presence });
  return (
    <PaneHeader glyph={glyph} title={title} subtitle={subtitle} actions={actions} back={back} />
  );
});
