// The rooms linked to a project and the agents working with it.
import { useWorkspace } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { Button, SearchSelect } from "../../ui";
import { useProjectView } from "./context";
import { PickAndAdd, Section } from "./Section";
import { isolated } from "../../lib/bidi";

export function RoomsSection() {
  const { project, run, maintainer, overview } = useProjectView();
  const ws = useWorkspace();
  const linked = new Set(project.rooms.map((r) => r.roomId));
  const offered = [...ws.state.conversations.values()]
    .filter((c) => c.kind === "room" && !linked.has(c.id))
    .sort((a, b) => (a.name ?? "").localeCompare(b.name ?? ""))
    .map((c) => ({ value: c.id, label: `#${c.name ?? ""}` }));
  const roomName = (id: string) => ws.state.conversations.get(id)?.name ?? "";

  const link = (roomId: string) =>
    run(
      () => ws.api.linkProjectRoom(project.id, roomId),
      overview
        ? isolated`Tasks made in #${roomName(roomId)} now land in ${project.name}, unless it's linked to another project too.`
        : undefined,
    );
  const unlink = (roomId: string) => run(() => ws.api.unlinkProjectRoom(project.id, roomId));

  return (
    <Section
      title="Rooms"
      count={project.rooms.length + (project.otherRooms ?? 0)}
      hint={
        overview
          ? "Linking a room adds nobody to it or to the project. A room linked to one project sends its new tasks there."
          : "Linking a room adds nobody to it or to the project. Agents working there for members get the project's knowledge and memory."
      }
    >
      {overview && project.rooms.length === 0 && (
        <p className="pm-project__muted">No room linked.</p>
      )}
      <ul className="pm-project__rows">
        {project.rooms.map((r) => (
          <li key={r.roomId} className="pm-project__row">
            {overview ? (
              <button
                type="button"
                className="pm-project__row-main pm-project__link"
                onClick={() => sendBus("pellmora:open-conversation", { id: r.roomId })}
              >
                #{r.name}
                <span className="pm-project__muted">
                  {r.shared ? "Shared with another project" : "Its new tasks land here"}
                </span>
              </button>
            ) : (
              <span className="pm-project__row-main">#{r.name}</span>
            )}
            {maintainer && (
              <Button size="sm" variant="ghost" onClick={() => void unlink(r.roomId)}>
                Unlink room
              </Button>
            )}
          </li>
        ))}
      </ul>
      {project.otherRooms > 0 && (
        <p className="pm-project__muted">
          {project.otherRooms} more {project.otherRooms === 1 ? "room" : "rooms"} you're not in
        </p>
      )}
      {maintainer &&
        (overview ? (
          offered.length === 0 ? (
            <p className="pm-project__muted">Every room you're in is linked.</p>
          ) : (
            <SearchSelect
              aria-label="Link a room"
              placeholder="Search rooms"
              emptyLabel="Link a room"
              options={offered}
              value=""
              onChange={(e) => e.target.value && void link(e.target.value)}
            />
          )
        ) : (
          <PickAndAdd
            label="Link a room"
            placeholder="Link a room…"
            options={offered}
            button="Link"
            onAdd={link}
          />
        ))}
    </Section>
  );
}

export function AgentsSection() {
  const { project, run, maintainer, overview } = useProjectView();
  const ws = useWorkspace();
  const inIt = new Set(project.agentIds);
  const notIn = ws.agents.filter((a) => !inIt.has(a.id) && !a.hidden);
  const manageable = notIn.filter((a) => ws.canManageAgent(a.id));
  const managesAny = ws.agents.some((a) => !a.hidden && ws.canManageAgent(a.id));

  const add = (agentId: string) =>
    run(
      () => ws.api.addProjectAgent(project.id, agentId),
      overview
        ? isolated`${ws.displayName(agentId)} now gets ${project.name}'s knowledge and memory when it works here.`
        : undefined,
    );
  const takeOut = (agentId: string) => run(() => ws.api.removeProjectAgent(project.id, agentId));

  const overviewOptions = notIn.map((a) => {
    const manages = ws.canManageAgent(a.id);
    const owner = a.agent?.ownerMemberId;
    const ownerName = owner && ws.member(owner) ? ws.displayName(owner) : "Someone else";
    return {
      value: a.id,
      label: ws.displayName(a.id),
      hint: manages ? a.title : isolated`${ownerName} manages it`,
      disabled: !manages,
    };
  });

  return (
    <Section
      title="Agents"
      count={project.agentIds.length}
      hint={
        overview
          ? "Agents here get the project's knowledge and memory. Their sharing doesn't change."
          : "An agent's sharing doesn't change: members still need it shared with them to ask it."
      }
    >
      <ul className="pm-project__rows">
        {project.agentIds.map((id) => (
          <li key={id} className="pm-project__row">
            <span className="pm-project__row-main">{ws.displayName(id)}</span>
            {(maintainer || ws.canManageAgent(id)) && (
              <Button size="sm" variant="ghost" onClick={() => void takeOut(id)}>
                Take out of project
              </Button>
            )}
          </li>
        ))}
      </ul>
      {maintainer &&
        (overview ? (
          manageable.length === 0 ? (
            <p className="pm-project__muted">
              {managesAny
                ? "Every agent you manage is already here."
                : "You manage no agents to add."}
            </p>
          ) : (
            <SearchSelect
              aria-label="Add an agent"
              placeholder="Search agents"
              emptyLabel="Add an agent"
              options={overviewOptions}
              value=""
              onChange={(e) => e.target.value && void add(e.target.value)}
            />
          )
        ) : (
          manageable.length > 0 && (
            <PickAndAdd
              label="Add an agent"
              placeholder="Add an agent you manage…"
              options={manageable.map((a) => ({ value: a.id, label: ws.displayName(a.id) }))}
              button="Add"
              onAdd={add}
            />
          )
        ))}
    </Section>
  );
}
