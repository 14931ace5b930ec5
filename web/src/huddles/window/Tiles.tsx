// One tile per person and per agent in the huddle.
import { useEffect, useRef, useState } from "react";
import { Avatar, Icon, personAvatar } from "../../ui";
import type { Member } from "../../lib/api/types";
import type { HuddleMedia } from "../media/HuddleMedia";
import { agentTileLabel, personTileLabel, type AgentTile, type PersonTile } from "./rules";
import { Video } from "./Video";

/** How long "Ask" reads "Go ahead". */
export const ASK_MS = 8000;

function RemoveButton({ name, onClick }: { name: string; onClick(): void }) {
  return (
    <button
      type="button"
      className="hw-tile__remove"
      aria-label={`Remove ${name} from the huddle`}
      title={`Remove ${name} from the huddle`}
      onClick={onClick}
    >
      <Icon name="x" size={12} />
    </button>
  );
}

export interface PersonTileProps {
  tile: PersonTile;
  member: Member | undefined;
  media: HuddleMedia | null;
  compact?: boolean;
  /** Offered for link guests when the user can manage. */
  onRemove?(): void;
}

export function PersonTileView({ tile, member, media, compact, onRemove }: PersonTileProps) {
  const classes = ["hw-tile", `hw-tile--${tile.state}`];
  if (compact) classes.push("hw-tile--compact");
  if (tile.speaking) classes.push("hw-tile--speaking");
  return (
    <div className={classes.join(" ")} role="group" aria-label={personTileLabel(tile)}>
      {tile.camera && media && !compact ? (
        <Video media={media} feed={tile.camera} label={`${tile.name}'s camera`} fit="cover" />
      ) : (
        <span className="hw-tile__portrait">
          <Avatar {...personAvatar(member, tile.name)} size={compact ? 36 : 64} />
        </span>
      )}
      <span className="hw-tile__foot">
        {tile.muted && <Icon name="mic-off" size={12} className="hw-tile__muted" />}
        <span className="hw-tile__name">
          {tile.name}
          {tile.you && " (you)"}
        </span>
        {tile.guest === "link" && (
          <span
            className="hw-tile__tag"
            title="Joined through the huddle's link, without an account"
          >
            Guest · link
          </span>
        )}
        {tile.guest === "member" && <span className="hw-tile__tag">Guest</span>}
        {tile.state !== "here" && (
          <span className="hw-tile__state">
            {tile.state === "ringing" ? "Ringing…" : "Joining…"}
          </span>
        )}
      </span>
      {onRemove && <RemoveButton name={tile.name} onClick={onRemove} />}
    </div>
  );
}

export interface AgentTileProps {
  tile: AgentTile;
  compact?: boolean;
  onAsk(): void;
  onRemove(): void;
}

export function AgentTileView({ tile, compact, onAsk, onRemove }: AgentTileProps) {
  const [asked, setAsked] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => clearTimeout(timer.current ?? undefined), []);
  const ask = () => {
    onAsk();
    setAsked(true);
    clearTimeout(timer.current ?? undefined);
    timer.current = setTimeout(() => setAsked(false), ASK_MS);
  };
  const classes = ["hw-tile", "hw-tile--agent", `hw-tile--${tile.state}`];
  if (compact) classes.push("hw-tile--compact");
  if (tile.state === "speaking") classes.push("hw-tile--speaking");
  return (
    <div className={classes.join(" ")} role="group" aria-label={agentTileLabel(tile)}>
      <span className="hw-tile__portrait">
        <Avatar name={tile.name} kind="agent" memberId={tile.agentId} size={compact ? 36 : 64} />
      </span>
      <span className="hw-tile__foot">
        <span className="hw-tile__name">{tile.name}</span>
        <span className="hw-tile__badge">Agent</span>
        {tile.state === "joining" ? (
          <span className="hw-tile__state">Joining…</span>
        ) : (
          <span className="hw-tile__chip" title={`${tile.name} is listening to the huddle`}>
            Listening
          </span>
        )}
      </span>
      {!compact && <span className="hw-tile__by">Added by {tile.addedBy}</span>}
      <span className="hw-tile__actions">
        {tile.state !== "joining" && (
          <button
            type="button"
            className="hw-tile__ask"
            data-asked={asked || undefined}
            title={`Ask ${tile.name}: what you say next is for it`}
            onClick={ask}
          >
            {asked ? "Go ahead" : "Ask"}
          </button>
        )}
        <RemoveButton name={tile.name} onClick={onRemove} />
      </span>
    </div>
  );
}
