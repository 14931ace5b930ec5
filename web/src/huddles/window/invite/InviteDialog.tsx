// Invites people into the current huddle and adds agents to it.
import { useState } from "react";
import type { Member } from "../../../lib/api/types";
import { errorText } from "../../../lib/native";
import { useLive, useLiveWorkspace, useWorkspace } from "../../../lib/live";
import { canUseAgent, firstName, joinNames } from "../../../lib/live/lookups";
import type { Conversation } from "../../../lib/live/types";
import { PeoplePicker, matchesMember } from "../../../rooms/PeoplePicker";
import { openSettings } from "../../../shell/bus";
import { Avatar, Button, Modal, Tabs, TextInput, personAvatar, useToast } from "../../../ui";
import { useHuddles, type HuddlesValue } from "../../provider";
import { MAX_HUDDLE_AGENTS, MAX_HUDDLE_PEOPLE, type Huddle } from "../../types";
import "./invite.css";

export type InviteTab = "people" | "agents";

export interface InviteDialogProps {
  initialTab?: InviteTab;
  onClose(): void;
}

export function InviteDialog({ initialTab = "people", onClose }: InviteDialogProps) {
  const huddles = useHuddles();
  const [tab, setTab] = useState<InviteTab>(huddles.agentsOffered ? initialTab : "people");
  const current = huddles.current;
  const roomId = current?.roomId;
  const room = useLive(
    (s) => (roomId ? s.conversations.get(roomId) : undefined),
    Object.is,
    roomId,
  );
  if (!current) return null;
  const title = huddles.agentsOffered ? "Add to the huddle" : "Invite people to the huddle";
  return (
    <Modal onClose={onClose} header={title} width={440} className="hd-invite">
      {huddles.agentsOffered && (
        <Tabs
          tabs={[
            { id: "people", label: "People" },
            { id: "agents", label: "Agents" },
          ]}
          value={tab}
          onChange={(id) => setTab(id as InviteTab)}
          aria-label={title}
        />
      )}
      {tab === "people" ? (
        <PeopleTab huddle={current} room={room} huddles={huddles} onClose={onClose} />
      ) : (
        <AgentsTab huddle={current} room={room} huddles={huddles} onClose={onClose} />
      )}
    </Modal>
  );
}

interface TabProps {
  huddle: Huddle;
  room: Conversation | undefined;
  huddles: HuddlesValue;
  onClose(): void;
}

/** "#general" for a room, "this conversation" for a direct message. */
function whereOf(room: Conversation): string {
  return room.kind === "room" && room.name ? `#${room.name}` : "this conversation";
}

function inConversation(room: Conversation, id: string): boolean {
  return !!room.memberIds?.includes(id) || !!room.agents?.some((a) => a.memberId === id);
}

/** The note under ticked people from outside the conversation, who come in as guests. */
export function guestNote(names: readonly string[], where: string): string | null {
  if (names.length === 0) return null;
  const one = names.length === 1;
  return (
    `${joinNames(names)} ${one ? "isn't" : "aren't"} in ${where}. ` +
    `They'll join the huddle as ${one ? "a guest" : "guests"}: in the call, without the ` +
    "conversation or the huddle's thread."
  );
}

function PeopleTab({ huddle, room, huddles, onClose }: TabProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const viewerId = live.viewer.memberId;
  const members = useLive((s) => s.members);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [sending, setSending] = useState(false);

  const participants = new Set(huddle.participants.map((p) => p.memberId));
  const rung = new Set(huddle.ringing);
  const candidates = [...members.values()]
    .filter(
      (m) =>
        m.kind === "human" &&
        !m.hidden &&
        !m.removedAt &&
        m.id !== viewerId &&
        !participants.has(m.id),
    )
    .sort((a, b) => a.displayName.localeCompare(b.displayName));
  const full = participants.size + rung.size + chosen.size >= MAX_HUDDLE_PEOPLE;
  const where = room ? whereOf(room) : null;
  const outside = room
    ? [...chosen].filter((id) => !inConversation(room, id)).map((id) => members.get(id))
    : [];
  const note = where
    ? guestNote(
        outside.filter((m): m is Member => !!m).map((m) => m.displayName),
        where,
      )
    : null;

  const toggle = (id: string) =>
    setChosen((now) => {
      const next = new Set(now);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const invite = async () => {
    const ids = [...chosen];
    setSending(true);
    try {
      await huddles.invite(ids);
    } catch (error) {
      setSending(false);
      toast(errorText(error), { tone: "danger" });
      return;
    }
    const names = ids.map((id) => firstName(members.get(id)?.displayName));
    toast(`Ringing ${joinNames(names)}.`);
    onClose();
  };

  return (
    <div className="hd-invite__people">
      <PeoplePicker
        candidates={candidates}
        chosen={chosen}
        onToggle={toggle}
        placeholder="Search people"
        emptyText="Everyone here is already in the huddle."
        noMatch={() => "Nobody matches."}
        groups={
          room && where
            ? [
                { label: `In ${where}`, has: (m) => inConversation(room, m.id) },
                { label: `Not in ${where}`, has: () => true },
              ]
            : undefined
        }
        disabled={(m) => rung.has(m.id) || (full && !chosen.has(m.id))}
        note={(m) => (rung.has(m.id) ? "Being rung" : null)}
      />
      {full && <p className="hd-invite__note">A huddle can have up to 50 people.</p>}
      {note && <p className="hd-invite__note">{note}</p>}
      <div className="hd-invite__actions">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={chosen.size === 0 || sending} onClick={() => void invite()}>
          {chosen.size > 1 ? `Invite ${chosen.size}` : "Invite"}
        </Button>
      </div>
    </div>
  );
}

export interface AgentSentence {
  name: string;
  /** Agents the user already runs in this huddle. */
  running: number;
  minutesLeft: number | null;
  /** Set when adding it brings it into a private conversation. */
  bringsInto: string | null;
}

export function agentSentence({ name, running, minutesLeft, bringsInto }: AgentSentence): string {
  let text =
    `${name} will hear everyone in the huddle and answer when someone says its name. ` +
    "Work it's asked to do goes in the huddle's thread, in your name. It uses your call minutes";
  if (running === 1) text += ", as the agent you added already does, at the same time";
  else if (running > 1) text += `, as the ${running} agents you added already do, at the same time`;
  if (minutesLeft !== null) text += `: ${minutesLeft} left today`;
  text += ", and leaves when you do.";
  if (bringsInto) {
    text += ` Adding it brings it into ${bringsInto}, where it sees this huddle and its thread, and only what's said from now on.`;
  }
  return text;
}

function isPrivate(room: Conversation | undefined): boolean {
  return !!room && (room.kind === "dm" || (room.kind === "room" && !!room.private));
}

function AgentsTab({ huddle, room, huddles, onClose }: TabProps) {
  const ws = useWorkspace();
  const live = useLiveWorkspace();
  const toast = useToast();
  const viewerId = live.viewer.memberId;
  const voiceOn = useLive((s) => s.workspace?.capabilities?.voice === true);
  const members = useLive((s) => s.members);
  const [query, setQuery] = useState("");
  const [picked, setPicked] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  if (!voiceOn) {
    const off =
      "Agents talk in huddles through the workspace's voice provider, and voice calls are off here.";
    if (ws.me?.role === "owner") {
      return (
        <div className="hd-invite__agents">
          <p className="hd-invite__text">{off} Turn them on to add an agent.</p>
          <div className="hd-invite__actions">
            <Button
              onClick={() => {
                openSettings({ tab: "workspace", workspaceSection: "voice" });
                onClose();
              }}
            >
              Set up voice calls
            </Button>
          </div>
        </div>
      );
    }
    return (
      <div className="hd-invite__agents">
        <p className="hd-invite__text">
          {off} A workspace owner can turn them on in Settings › Workspace › Voice calls.
        </p>
      </div>
    );
  }

  const bridges = huddles.bridges.filter(
    (b) => b.huddleId === huddle.id && (b.status === "starting" || b.status === "live"),
  );
  const inHuddle = new Set([
    ...(huddle.agents ?? []).map((a) => a.agentId),
    ...bridges.map((b) => b.agentId),
  ]);
  if (inHuddle.size >= MAX_HUDDLE_AGENTS) {
    const names = [...inHuddle].map((id) => ws.displayName(id));
    return (
      <div className="hd-invite__agents">
        <p className="hd-invite__text">
          {joinNames(names)} are in this huddle. A huddle has up to 3 agents at a time: remove one
          to add another.
        </p>
        <div className="hd-invite__actions">
          <Button variant="secondary" onClick={onClose}>
            Close
          </Button>
        </div>
      </div>
    );
  }

  const privateRoom = isPrivate(room) ? room : undefined;
  const usable = [...members.values()].filter(
    (m) => m.kind === "agent" && !m.removedAt && canUseAgent(m, viewerId) && !m.agent?.job,
  );
  const candidates = usable
    .filter((m) => !inHuddle.has(m.id))
    .sort((a, b) => {
      if (privateRoom) {
        const outside = Number(!inConversation(privateRoom, a.id));
        const diff = outside - Number(!inConversation(privateRoom, b.id));
        if (diff) return diff;
      }
      return a.displayName.localeCompare(b.displayName);
    });
  const shown = candidates.filter((m) => matchesMember(m, query));
  const agent = picked ? shown.find((m) => m.id === picked) : undefined;
  const bringsInto =
    agent && privateRoom && !inConversation(privateRoom, agent.id) ? privateRoom : undefined;
  const starting = bridges.some((b) => b.status === "starting");
  // Bridges run from this app: the agents this user added.
  const running = bridges.length;

  const add = async () => {
    if (!agent) return;
    setAdding(true);
    if (bringsInto) {
      const body = { agentId: agent.id, scope: "none" };
      try {
        const answer =
          bringsInto.kind === "room"
            ? await ws.api.bringAgentToRoom<Conversation>(bringsInto.id, body)
            : await ws.api.bringAgent<Conversation>(bringsInto.id, body);
        if (answer && typeof answer === "object" && typeof answer.id === "string") {
          ws.upsertConversation(answer);
        }
      } catch (error) {
        setAdding(false);
        toast(errorText(error), { tone: "danger" });
        return;
      }
    }
    huddles.addAgent(agent.id);
    onClose();
  };

  const empty = !usable.length
    ? "No agents are shared with you."
    : !candidates.length
      ? "Every agent you may use is in this huddle."
      : !shown.length
        ? "No agent matches."
        : null;
  return (
    <div className="hd-invite__agents">
      {candidates.length > 0 && (
        <TextInput
          type="search"
          value={query}
          placeholder="Search agents"
          aria-label="Search agents"
          onChange={(e) => setQuery(e.target.value)}
        />
      )}
      {shown.length > 0 && (
        <ul className="pm-room-picker__list" role="radiogroup" aria-label="Agents">
          {shown.map((m) => (
            <li key={m.id}>
              <label className="pm-room-picker__row">
                <input
                  type="radio"
                  name="hd-invite-agent"
                  checked={picked === m.id}
                  onChange={() => setPicked(m.id)}
                />
                <Avatar {...personAvatar(m)} kind="agent" size={24} />
                <span className="pm-room-picker__name">{m.displayName}</span>
                {m.handle && <span className="pm-room-picker__handle">@{m.handle}</span>}
              </label>
            </li>
          ))}
        </ul>
      )}
      {empty && <p className="pm-room-picker__empty">{empty}</p>}
      {agent && (
        <p className="hd-invite__note">
          {agentSentence({
            name: agent.displayName,
            running,
            // The voice status doesn't tell the day's allowance yet.
            minutesLeft: null,
            bringsInto: bringsInto ? whereOf(bringsInto) : null,
          })}
        </p>
      )}
      <div className="hd-invite__actions">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!agent || adding || starting} onClick={() => void add()}>
          {agent ? `Add ${agent.displayName}` : "Add"}
        </Button>
      </div>
    </div>
  );
}
