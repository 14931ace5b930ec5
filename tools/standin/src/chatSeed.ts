// POST /_control/agents/chat-seed {now?}: Scout's chat, history and memory in Atlas, on demand
// only (other suites count the default seed). Calling it again lays the same data out afresh.
// `now` (ISO) pins the times the fixture counts back from; the server's clock otherwise.
//
// It sets up:
// - "Mira's laptop" online with history import, Scout's computer: Scout (Mira's) gets
//   workdir "~/code/app/" and purpose "Research and release notes". "Mira's desktop" online
//   without history import; "Old mini" offline. Sessions on the laptop: historySeed.ts.
// - "#releases", a private room of Mira, Nelka and Scout; in #general a thread Tomás started
//   ("Can we move the 0.7 release to Thursday? …") with two replies.
// - Mira's chat with Scout: an earlier conversation (4 messages), two imports (SESSION.unchanged
//   with nothing new since, SESSION.appends with 3 new turns since), and an empty current one.
//   Importing SESSION.fails always fails with FAILURE until the next seed.
// - Scout's memories, episodes, denials and numbers: memorySeed.ts.
// It answers {chatId, agentId, gatewayId, gateways: {laptop, desktop, mini}, rooms: {general,
// releases}, conversations: {earlier, unchanged, appends, current}, threadRootId}.
import type { AgentChatsStandin } from "./agentChats.ts";
import { chatStore, historyMessage, newSegment, removeSegment } from "./agentChats.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, text, type Router } from "./http.ts";
import { historyStore, seedSessions, type HistoryStandin } from "./history.ts";
import { EARLIER_CONVERSATION, FAILURE, SESSION, SESSIONS } from "./historySeed.ts";
import type { MemoryStandin } from "./memory.ts";
import { RELEASE_THREAD, SCOUT_PURPOSE, SCOUT_WORKDIR } from "./memorySeed.ts";
import { agentNamed, person, roomNamed, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import {
  addMessage,
  addRoom,
  gatewayView,
  newId,
  type GatewayRec,
  type MemberRec,
  type State,
} from "./state.ts";
import { conversationView, memberView } from "./views.ts";

/** Messages the last seed posted outside Mira's chat, taken away by the next. */
const seeded = new WeakMap<State, string[]>();

export function chatSeedControl(
  controls: Controls,
  realtime: Realtime,
  chats: AgentChatsStandin,
  history: HistoryStandin,
  memory: MemoryStandin,
) {
  return (below: Router): Router => {
    const r = new Layered(below);

    r.on("POST", "/_control/agents/chat-seed", ({ body }) => {
      const st = controls.state;
      const given = text(body, "now");
      const now = given ? Date.parse(given) : Date.now();
      if (Number.isNaN(now)) throw new HttpError(400, "now must be an ISO time.");
      const iso = (hoursAgo: number) => new Date(now - hoursAgo * 3_600_000).toISOString();
      const ws = workspaceOf(st, body);
      const mira = person(st, ws, "mira");
      const people = { mira, tomas: person(st, ws, "tomas"), nelka: person(st, ws, "nelka") };
      const scout = agentNamed(st, ws, "scout");

      // Computers.
      const computer = (name: string, fields: Partial<GatewayRec>): GatewayRec => {
        let g = st.gateways.find(
          (x) => x.workspaceId === ws.id && x.name === name && x.ownerMemberId === mira.id,
        );
        if (!g) {
          g = {
            id: newId(st, "g"),
            workspaceId: ws.id,
            name,
            kind: "computer",
            ownerMemberId: mira.id,
            online: false,
            lastSeenAt: null,
            connectedAt: null,
            tokenCreatedAt: iso(60 * 24),
            alwaysOn: false,
            alwaysOnSetting: null,
            info: {},
            tokenHash: null,
          };
          st.gateways.push(g);
        }
        Object.assign(g, fields);
        realtime.broadcast(ws.id, { type: "gateway.updated", gateway: gatewayView(g) });
        return g;
      };
      const laptop = computer("Mira's laptop", {
        online: true,
        connectedAt: iso(2),
        lastSeenAt: iso(0),
        info: { version: "0.6.9", hostname: "mira-laptop", platform: "linux", historyImport: true },
      });
      const desktop = computer("Mira's desktop", {
        online: true,
        connectedAt: iso(5),
        lastSeenAt: iso(0),
        info: { version: "0.6.2", hostname: "mira-desktop", platform: "darwin" },
      });
      const mini = computer("Old mini", {
        online: false,
        connectedAt: null,
        lastSeenAt: iso(9 * 24),
        info: { version: "0.6.9", hostname: "old-mini", platform: "darwin", historyImport: true },
      });

      scout.agent = {
        ...scout.agent,
        gatewayId: laptop.id,
        workdir: SCOUT_WORKDIR,
        purpose: SCOUT_PURPOSE,
      };
      realtime.broadcast(ws.id, { type: "member.updated", member: memberView(scout) });

      // Rooms and the #general thread.
      const general = roomNamed(st, ws, "general");
      const releasesMembers = [mira.id, people.nelka.id, scout.id];
      let releases = st.conversations.find(
        (c) => c.workspaceId === ws.id && c.kind === "room" && c.name === "releases",
      );
      if (!releases) {
        releases = addRoom(st, ws, "releases", [], mira, true);
        releases.topic = "Release notes and launch dates. Private until launch.";
      }
      releases.memberIds = releasesMembers;
      const old = new Set(seeded.get(st) ?? []);
      st.messages = st.messages.filter((m) => !old.has(m.id));
      const reads = structuredClone(general.reads);
      const author = (who: string): MemberRec => (who === "scout" ? scout : person(st, ws, who));
      const root = addMessage(
        st,
        general,
        author(RELEASE_THREAD.root.who),
        RELEASE_THREAD.root.body,
        iso(RELEASE_THREAD.root.hoursAgo),
      );
      const posted = [root.id];
      for (const reply of RELEASE_THREAD.replies) {
        const m = addMessage(
          st,
          general,
          author(reply.who),
          reply.body,
          iso(reply.hoursAgo),
          root.id,
        );
        root.replyCount += 1;
        root.lastReplyAt = m.createdAt;
        root.replyAuthorIds = [
          m.authorMemberId!,
          ...root.replyAuthorIds.filter((id) => id !== m.authorMemberId),
        ].slice(0, 3);
        posted.push(m.id);
      }
      // Days-old messages everyone has read.
      general.reads = reads;
      seeded.set(st, posted);

      // Mira's chat with Scout.
      const user = st.users.find((u) => u.id === mira.userId)!;
      const { chat } = chats.openChat({ user, ws, me: mira }, scout);
      for (const segment of chatStore(st).segments.filter((x) => x.chatId === chat.id)) {
        removeSegment(st, segment);
      }
      st.messages = st.messages.filter((m) => m.roomId !== chat.id);
      chat.createdAt = iso(7 * 24);
      const earlier = newSegment(st, chat, { startedAt: iso(EARLIER_CONVERSATION.hoursAgo) });
      EARLIER_CONVERSATION.messages.forEach((m, i) => {
        const at = iso(EARLIER_CONVERSATION.hoursAgo - i * 0.05);
        historyMessage(st, chat, earlier, m.who === "scout" ? scout : mira, m.body, at);
      });
      const sessions = seedSessions(st, laptop, now);
      // This one always fails after a seed; /_control/history/fail plans one-off failures.
      historyStore(st).failures.push({
        sessionId: SESSION.fails,
        error: FAILURE,
        times: Number.POSITIVE_INFINITY,
      });
      const imported = (id: string) => {
        const seed = SESSIONS.find((s) => s.sessionId === id)!;
        const session = sessions.find((s) => s.sessionId === id)!;
        return history.importSession(chat, mira, scout, laptop, session, seed.imported!.turns)
          .conversationId;
      };
      const unchanged = imported(SESSION.unchanged);
      const appends = imported(SESSION.appends);
      const current = newSegment(st, chat, { startedAt: iso(0) });
      chat.currentConversationId = current.id;
      chat.reads = { [mira.id]: { unread: 0, mentions: 0, lastReadAt: iso(0) } };
      chats.chatChanged(chat);
      for (const id of releasesMembers) {
        const viewer = st.members.find((m) => m.id === id);
        if (viewer?.kind !== "human") continue;
        realtime.sendTo(ws.id, [id], {
          type: "conversation.updated",
          conversation: conversationView(st, releases, viewer),
        });
      }

      memory.seed(scout, people, { general, releases, chat }, root.id, now);

      return {
        chatId: chat.id,
        agentId: scout.id,
        gatewayId: laptop.id,
        gateways: { laptop: laptop.id, desktop: desktop.id, mini: mini.id },
        rooms: { general: general.id, releases: releases.id },
        conversations: { earlier: earlier.id, unchanged, appends, current: current.id },
        threadRootId: root.id,
      };
    });

    return r;
  };
}
