// The realtime channel /api/ws: an auth frame first, then workspace events.
import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocket, WebSocketServer } from "ws";
import type { ConversationRec, State } from "./state.ts";
import { userForToken, type Hub } from "./rest.ts";
import { isStandIn, memberOf } from "./views.ts";

interface Client {
  socket: WebSocket;
  workspaceId: string | null;
  memberId: string | null;
  /** The event types this client asked for with "accept". */
  accepted: string[];
  presence: Record<string, unknown> | null;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === "object" && !Array.isArray(v);

/** How long a socket may stay open without a good auth frame. */
const AUTH_WAIT_MS = 10_000;

export class Realtime implements Hub {
  private wss = new WebSocketServer({ noServer: true });
  private clients = new Set<Client>();
  private state: () => State;

  constructor(state: () => State) {
    this.state = state;
  }

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    this.wss.handleUpgrade(req, socket, head, (ws) => this.attach(ws));
  }

  private attach(socket: WebSocket): void {
    const client: Client = {
      socket,
      workspaceId: null,
      memberId: null,
      accepted: [],
      presence: null,
    };
    this.clients.add(client);
    const timer = setTimeout(() => socket.close(4001, "No auth frame."), AUTH_WAIT_MS);
    socket.on("close", () => {
      clearTimeout(timer);
      this.clients.delete(client);
    });
    socket.on("message", (data) => {
      let frame: Record<string, unknown>;
      try {
        frame = JSON.parse(String(data)) as Record<string, unknown>;
      } catch {
        return;
      }
      if (!client.memberId) {
        clearTimeout(timer);
        this.authenticate(client, frame);
        return;
      }
      this.handle(client, frame);
    });
  }

  private authenticate(client: Client, frame: Record<string, unknown>): void {
    const st = this.state();
    const user =
      frame.type === "auth" && typeof frame.token === "string"
        ? userForToken(st, frame.token)
        : null;
    const ws = user
      ? st.workspaces.find((w) => w.id === frame.workspaceId && memberOf(st, w, user))
      : undefined;
    const member = user && ws ? memberOf(st, ws, user) : undefined;
    if (!ws || !member) {
      client.socket.close(4001, "Sign in again.");
      return;
    }
    client.workspaceId = ws.id;
    client.memberId = member.id;
    client.socket.send(JSON.stringify({ type: "ready" }));
  }

  private handle(client: Client, frame: Record<string, unknown>): void {
    switch (frame.type) {
      case "accept":
        client.accepted = Array.isArray(frame.events) ? frame.events.map(String) : [];
        break;
      case "presence":
        client.presence = frame;
        break;
      case "typing": {
        const room = this.state().conversations.find(
          (c) => c.id === frame.roomId && c.workspaceId === client.workspaceId,
        );
        // Only those who may read the conversation learn that someone writes in it.
        if (!room || !this.mayRead(room, client.memberId!)) break;
        this.tell(
          room,
          {
            type: "conversation.typing",
            roomId: room.id,
            parentId: frame.parentId ?? null,
            memberId: client.memberId,
            typing: frame.typing === true,
          },
          client,
        );
        break;
      }
      default:
        break;
    }
  }

  /**
   * Who alone may get an event about a member: a stand-in's changes reach only its person,
   * whoever sends them. Null when anyone may.
   */
  private onlyFor(event: Record<string, unknown>): string[] | null {
    if (typeof event.type !== "string" || !event.type.startsWith("member.")) return null;
    const given = isRecord(event.member) ? event.member : null;
    const known = this.state().members.find((m) => m.id === (given ? given.id : event.memberId));
    // The stored member decides; a record sent by a control that says it's a stand-in, too.
    const agent = known?.agent ?? (given && isRecord(given.agent) ? given.agent : null);
    const standIn = isStandIn(known) || (given?.kind === "agent" && agent?.job === "stand_in");
    if (!standIn) return null;
    const owner = agent?.ownerMemberId;
    return typeof owner === "string" ? [owner] : [];
  }

  broadcast(workspaceId: string, event: Record<string, unknown>, except?: Client): number {
    const only = this.onlyFor(event);
    if (only) return this.sendTo(workspaceId, only, event, except);
    let sent = 0;
    for (const client of this.clients) {
      if (client === except || client.workspaceId !== workspaceId) continue;
      if (client.socket.readyState !== WebSocket.OPEN) continue;
      client.socket.send(JSON.stringify(event));
      sent += 1;
    }
    return sent;
  }

  private mayRead(room: ConversationRec, memberId: string): boolean {
    return (
      (room.kind === "room" && !room.private) ||
      room.memberIds.includes(memberId) ||
      room.observerIds.includes(memberId)
    );
  }

  /** Sends an event about a conversation to those who may read it: members and watchers of a
   * private one, the whole workspace for an open room. */
  tell(room: ConversationRec, event: Record<string, unknown>, except?: Client): number {
    if (room.kind === "room" && !room.private) {
      return this.broadcast(room.workspaceId, event, except);
    }
    return this.sendTo(room.workspaceId, [...room.memberIds, ...room.observerIds], event, except);
  }

  /** Sends to the sockets of some members only (a private conversation, one viewer's answer). */
  sendTo(
    workspaceId: string,
    memberIds: readonly string[],
    event: Record<string, unknown>,
    except?: Client,
  ): number {
    const only = this.onlyFor(event);
    const to = only ? memberIds.filter((id) => only.includes(id)) : memberIds;
    let sent = 0;
    for (const client of this.clients) {
      if (client === except) continue;
      if (client.workspaceId !== workspaceId || !to.includes(client.memberId ?? "")) continue;
      if (client.socket.readyState !== WebSocket.OPEN) continue;
      client.socket.send(JSON.stringify(event));
      sent += 1;
    }
    return sent;
  }

  onlineMemberIds(workspaceId: string): Set<string> {
    const ids = new Set<string>();
    for (const c of this.clients)
      if (c.workspaceId === workspaceId && c.memberId) ids.add(c.memberId);
    return ids;
  }

  /** Ends sockets at once, as a network drop would; all of them, or one workspace's. */
  drop(workspaceId?: string): number {
    let dropped = 0;
    for (const client of [...this.clients]) {
      if (workspaceId && client.workspaceId !== workspaceId) continue;
      client.socket.terminate();
      this.clients.delete(client);
      dropped += 1;
    }
    return dropped;
  }

  summary() {
    return [...this.clients].map((c) => ({
      workspaceId: c.workspaceId,
      memberId: c.memberId,
      accepted: c.accepted,
      presence: c.presence,
    }));
  }

  close(): void {
    this.drop();
    this.wss.close();
  }
}
