import { useEffect, useId, useRef, useState } from "react";
import { Avatar, Badge, Button, TextInput, personAvatar } from "../ui";
import type { Member } from "../lib/live";
import { peopleSummary, type Participants as Groups } from "./subtitles";
import "./conversation.css";

const MAX_FACES = 5;

/** Matches display name or handle, ignoring case and a leading "@". */
export function filterParticipants(groups: Groups, query: string): Groups {
  const q = query.trim().replace(/^@/, "").toLowerCase();
  if (!q) return groups;
  const keep = (m: Member) =>
    m.displayName.toLowerCase().includes(q) || (m.handle ?? "").toLowerCase().includes(q);
  return { people: groups.people.filter(keep), agents: groups.agents.filter(keep) };
}

function Face({ member, size }: { member: Member; size: number }) {
  return (
    <Avatar
      {...personAvatar(member)}
      kind={member.kind === "agent" ? "agent" : "human"}
      size={size}
    />
  );
}

export interface ParticipantsPopoverProps {
  participants: Groups;
  /** A room's name: the panel reads "In #{name}"; else "In this conversation". */
  roomName?: string | null;
  meId: string | null | undefined;
  agentOnline: (agentId: string) => boolean;
  archived?: boolean;
  /** Each absent action leaves its button out. */
  onOpenAgent?: (agentId: string) => void;
  onInvite?: () => void;
  onRoomDetails?: () => void;
}

/** The header's faces, opening the list of who is here. */
export function ParticipantsPopover(props: ParticipantsPopoverProps) {
  const { participants } = props;
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const summary = peopleSummary(participants.people.length, participants.agents.length);
  const all = [...participants.people, ...participants.agents];

  const close = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    if (!open) return;
    const onDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (panel.current?.contains(target) || trigger.current?.contains(target)) return;
      closeRef.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    document.addEventListener("pointerdown", onDown);
    window.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("pointerdown", onDown);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open]);

  return (
    <div className="pm-participants">
      <button
        ref={trigger}
        type="button"
        className="pm-participants__trigger"
        title={`View participants · ${summary}`}
        aria-label={`View participants · ${summary}`}
        aria-expanded={open}
        onClick={() => (open ? close() : setOpen(true))}
      >
        {all.length === 0 ? (
          "Participants"
        ) : (
          <>
            <span className="pm-participants__faces">
              {all.slice(0, MAX_FACES).map((m) => (
                <Face key={m.id} member={m} size={22} />
              ))}
            </span>
            {all.length > MAX_FACES && (
              <span className="pm-participants__more">+{all.length - MAX_FACES}</span>
            )}
          </>
        )}
      </button>
      {open && (
        <div ref={panel}>
          <ParticipantsPanel {...props} summary={summary} />
        </div>
      )}
    </div>
  );
}

function ParticipantsPanel(props: ParticipantsPopoverProps & { summary: string }) {
  const [query, setQuery] = useState("");
  const headingId = useId();
  const shown = filterParticipants(props.participants, query);
  const nobody = shown.people.length === 0 && shown.agents.length === 0;
  const row = (m: Member) => {
    const agent = m.kind === "agent";
    const name = (
      <span className="pm-participants__name">
        {m.displayName}
        {m.id === props.meId && " · you"}
      </span>
    );
    const detail = (
      <span className="pm-participants__handle">
        @{m.handle ?? ""}
        {agent && (props.agentOnline(m.id) ? " · Computer online" : " · Computer offline")}
      </span>
    );
    const body = (
      <>
        <Face member={m} size={28} />
        <span className="pm-participants__who">
          {name}
          {detail}
        </span>
        {agent ? <Badge>Agent</Badge> : m.role === "owner" && <Badge tone="neutral">owner</Badge>}
      </>
    );
    return (
      <li key={m.id}>
        {agent && props.onOpenAgent ? (
          <button
            type="button"
            className="pm-participants__row"
            onClick={() => props.onOpenAgent?.(m.id)}
          >
            {body}
          </button>
        ) : (
          <div className="pm-participants__row">{body}</div>
        )}
      </li>
    );
  };
  const footer = [
    !props.archived && props.onInvite && (
      <Button key="invite" variant="secondary" size="sm" icon="user-plus" onClick={props.onInvite}>
        Invite people
      </Button>
    ),
    props.onRoomDetails && (
      <Button key="details" variant="ghost" size="sm" onClick={props.onRoomDetails}>
        Room details
      </Button>
    ),
  ].filter(Boolean);
  return (
    <div className="pm-participants__panel" role="dialog" aria-labelledby={headingId}>
      <div className="pm-participants__head">
        <strong id={headingId}>
          {props.roomName ? `In #${props.roomName}` : "In this conversation"}
        </strong>
        <span className="pm-participants__summary">{props.summary}</span>
      </div>
      <TextInput
        autoFocus
        type="search"
        aria-label="Find a person or agent"
        placeholder="Find a person or agent"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {nobody ? (
        <p className="pm-participants__empty">
          {query.trim() ? `No participants match “${query.trim()}”.` : "No participants to show."}
        </p>
      ) : (
        <>
          {shown.people.length > 0 && (
            <section aria-label="People">
              <h3 className="pm-participants__group">People</h3>
              <ul>{shown.people.map(row)}</ul>
            </section>
          )}
          {shown.agents.length > 0 && (
            <section aria-label="Agents">
              <h3 className="pm-participants__group">Agents</h3>
              <ul>{shown.agents.map(row)}</ul>
            </section>
          )}
        </>
      )}
      {footer.length > 0 && <div className="pm-participants__footer">{footer}</div>}
    </div>
  );
}

/** For someone who only watches: the faces of who takes part and of who else watches. */
export function WatchingFaces({
  participants,
  observers,
}: {
  participants: Groups;
  observers: readonly Member[];
}) {
  const names = observers.map((m) => m.displayName).join(", ");
  return (
    <div className="pm-participants pm-participants--watching">
      {participants.people.length > 0 && (
        <span
          className="pm-participants__faces"
          title={participants.people.map((m) => m.displayName).join(", ")}
        >
          {participants.people.map((m) => (
            <Face key={m.id} member={m} size={22} />
          ))}
        </span>
      )}
      {participants.agents.length > 0 && (
        <span
          className="pm-participants__faces"
          title={participants.agents.map((m) => m.displayName).join(", ")}
        >
          {participants.agents.map((m) => (
            <Face key={m.id} member={m} size={22} />
          ))}
        </span>
      )}
      {observers.length > 0 && (
        <span
          className="pm-participants__faces pm-participants__faces--watching"
          title={`Watching: ${names}`}
        >
          {observers.map((m) => (
            <Face key={m.id} member={m} size={22} />
          ))}
        </span>
      )}
    </div>
  );
}
