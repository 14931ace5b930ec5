import { useState, type ReactNode } from "react";
import { filterParticipants } from "../../conversation";
import { useConversationSlots } from "../../conversation/slots";
import { hasFeature } from "../../lib/api/features";
import { errorText } from "../../lib/api/errors";
import { firstName } from "../../lib/dates";
import { useWorkspace, type Conversation, type Member } from "../../lib/live";
import {
  Avatar,
  Badge,
  Button,
  IconButton,
  Modal,
  TextInput,
  personAvatar,
  useToast,
} from "../../ui";
import { AddPeopleDialog } from "../AddPeopleDialog";
import { useRoomCalls } from "../actions";
import { EditRoomDialog } from "../EditRoomDialog";
import {
  canRemoveAgent,
  canRemovePerson,
  removesPeople,
  roomAgents,
  roomOf,
  type RoomAgent,
} from "../roles";
import { agentReadsLine } from "./people";
import { roomDetailSlots } from "./tabs";
import { isolated } from "../../lib/bidi";

/** People in a room past this many get a search field. */
const SEARCH_FROM = 6;

const createdDate = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
  year: "numeric",
});

function formatDay(iso: string | null | undefined): string {
  const at = iso ? new Date(iso) : null;
  return at && !Number.isNaN(at.getTime()) ? createdDate.format(at) : "";
}

type Nested = "edit" | "add" | "bringIn" | "leave" | null;

export function About({ room: c, onClose }: { room: Conversation; onClose: () => void }) {
  const ws = useWorkspace();
  const slots = useConversationSlots();
  const calls = useRoomCalls();
  const toast = useToast();
  const [nested, setNested] = useState<Nested>(null);
  const [query, setQuery] = useState("");
  const room = roomOf(c);
  const name = room.name ?? "";
  const meId = ws.me?.id;
  const workspace = ws.state.workspace;
  const archived = !!room.archivedAt;

  const people = (room.memberIds ?? [])
    .map((id) => ws.member(id))
    .filter((m): m is Member => !!m && m.kind === "human")
    .sort((a, b) => a.displayName.localeCompare(b.displayName));
  const shownPeople =
    people.length > SEARCH_FROM ? filterParticipants({ people, agents: [] }, query).people : people;

  const removePerson = async (person: Member) => {
    try {
      calls.keep(await ws.api.removeRoomMember(room.id, person.id));
      toast(isolated`Removed ${firstName(person.displayName)} from #${name}`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };
  const removeAgent = async (agent: RoomAgent, agentName: string) => {
    try {
      calls.keep(await ws.api.removeAgentFromRoom(room.id, agent.memberId));
      toast(isolated`${agentName} left #${name}. It can't read it any more.`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
  };

  const creator = room.createdBy
    ? `Created by ${room.createdBy === meId ? "you" : ws.displayName(room.createdBy)}`
    : "Created with the workspace";
  const created = [creator, formatDay(room.createdAt)].filter(Boolean).join(" · ");
  const guidelines = hasFeature(workspace, "guidelines");
  const guideline = guidelines ? roomDetailSlots.guidelineCard?.(room) : null;
  const responder = guidelines ? roomDetailSlots.responder?.(room) : null;

  let nestedDialog: ReactNode = null;
  if (nested === "edit") {
    nestedDialog = (
      <EditRoomDialog kind="editRoom" conversation={room} onClose={() => setNested(null)} />
    );
  } else if (nested === "add") {
    nestedDialog = (
      <AddPeopleDialog kind="addPeople" conversation={room} onClose={() => setNested(null)} />
    );
  } else if (nested === "bringIn") {
    nestedDialog = slots.bringInAgent?.({ conversation: room, onClose: () => setNested(null) });
  } else if (nested === "leave") {
    nestedDialog = (
      <Modal
        header={`Leave #${name}`}
        width={420}
        onClose={() => setNested(null)}
        footer={
          <>
            <Button variant="secondary" onClick={() => setNested(null)}>
              Cancel
            </Button>
            <Button
              variant="danger"
              onClick={async () => {
                if (await calls.leave(room)) onClose();
                else setNested(null);
              }}
            >
              Leave room
            </Button>
          </>
        }
      >
        <p>{leaveNote(!!room.private)}</p>
      </Modal>
    );
  }

  return (
    <div className="pm-details__about">
      {guideline}
      <section className="pm-details__section">
        <div className="pm-details__topic">
          <p className={room.topic ? undefined : "pm-details__muted"}>
            {room.topic || "No topic yet."}
          </p>
          {!archived && (
            <Button size="sm" variant="ghost" onClick={() => setNested("edit")}>
              Edit
            </Button>
          )}
        </div>
        <p className="pm-details__muted">
          {created}
          {room.autoJoin && " · everyone who joins the workspace joins it"}
        </p>
      </section>

      <section className="pm-details__card" data-kind={room.private ? "private" : "public"}>
        <h4>{room.private ? "Private" : "Public"}</h4>
        <p>
          {room.private
            ? "Only the people and agents in it can see it: its name, messages and files. Hidden from everyone else, workspace owners included."
            : `Anyone in ${workspace?.name ?? "the workspace"} can find it in Browse rooms and join. Any agent shared with you can be mentioned here.`}
        </p>
        <p className="pm-details__muted">Set when the room was created. It can't be changed.</p>
      </section>

      {responder}

      <section className="pm-details__section" aria-label="People">
        <div className="pm-details__heading">
          <h4>
            People <span className="pm-details__count">{people.length}</span>
          </h4>
          {!archived && (
            <Button size="sm" variant="secondary" icon="user-plus" onClick={() => setNested("add")}>
              Invite people
            </Button>
          )}
        </div>
        {people.length > SEARCH_FROM && (
          <TextInput
            aria-label="Find a member"
            placeholder="Find a member"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        )}
        <ul className="pm-details__list">
          {shownPeople.map((p) => (
            <li key={p.id} className="pm-details__row">
              <Avatar {...personAvatar(p)} size={28} />
              <span className="pm-details__who">
                <span className="pm-details__person">
                  {p.displayName}
                  {p.id === meId && " · you"}
                </span>
                <span className="pm-details__muted">@{p.handle ?? ""}</span>
              </span>
              {p.id === room.createdBy && <Badge tone="neutral">creator</Badge>}
              {p.role === "owner" && <Badge tone="neutral">owner</Badge>}
              {canRemovePerson(room, ws.me, p.id) && (
                <IconButton
                  icon="user-minus"
                  size="sm"
                  label={`Remove ${p.displayName}`}
                  onClick={() => void removePerson(p)}
                />
              )}
            </li>
          ))}
        </ul>
        {!removesPeople(room, ws.me) && (
          <p className="pm-details__muted">
            The room's creator or a workspace owner can remove people. Anyone can leave.
          </p>
        )}
      </section>

      <AgentsSection
        room={room}
        onAdd={slots.bringInAgent && !archived ? () => setNested("bringIn") : undefined}
        onRemove={(agent, agentName) => void removeAgent(agent, agentName)}
      />

      <footer className="pm-details__foot">
        <p className="pm-details__muted">{leaveNote(!!room.private)}</p>
        <Button variant="secondary" icon="log-out" onClick={() => setNested("leave")}>
          Leave room
        </Button>
      </footer>
      {nestedDialog}
    </div>
  );
}

function leaveNote(isPrivate: boolean): string {
  return isPrivate
    ? "If you leave, someone in it has to add you back."
    : "You can join again from Browse rooms.";
}

function AgentsSection({
  room,
  onAdd,
  onRemove,
}: {
  room: Conversation;
  onAdd?: () => void;
  onRemove: (agent: RoomAgent, name: string) => void;
}) {
  const ws = useWorkspace();
  if (!room.private) {
    return (
      <section className="pm-details__section" aria-label="Agents">
        <h4>Agents</h4>
        <p className="pm-details__muted">
          Agents aren't added to public rooms: mention any agent shared with you and it works here.
        </p>
      </section>
    );
  }
  const agents = roomAgents(room);
  const now = new Date();
  return (
    <section className="pm-details__section" aria-label="Agents">
      <div className="pm-details__heading">
        <h4>
          Agents <span className="pm-details__count">{agents.length}</span>
        </h4>
        {onAdd && (
          <Button size="sm" variant="secondary" icon="plus" onClick={onAdd}>
            Add an agent
          </Button>
        )}
      </div>
      {agents.length === 0 ? (
        <p className="pm-details__muted">
          No agents yet. An agent works here only once someone in the room adds it.
        </p>
      ) : (
        <ul className="pm-details__list">
          {agents.map((a) => {
            const member = ws.member(a.memberId);
            const agentName = member && !member.removedAt ? member.displayName : "Removed agent";
            return (
              <li key={a.memberId} className="pm-details__row">
                {member ? (
                  <Avatar {...personAvatar(member)} kind="agent" size={28} />
                ) : (
                  <span className="pm-details__gone" />
                )}
                <span className="pm-details__who">
                  <span className="pm-details__person">{agentName}</span>
                  <span className="pm-details__muted">
                    {agentReadsLine(a, ws.me?.id, ws.member, now)}
                  </span>
                </span>
                {canRemoveAgent(room, ws.me, a) && (
                  <IconButton
                    icon="x"
                    size="sm"
                    label={`Remove ${agentName}`}
                    onClick={() => onRemove(a, agentName)}
                  />
                )}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
