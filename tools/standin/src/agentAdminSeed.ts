// POST /_control/agents/admin-seed {hostname?, now?}: Atlas laid out for agent administration,
// on demand only. Calling it again lays the same data out afresh: agents made since are
// removed (with their reporters, job logs, rules, tools and MCP servers), and so are computers
// other than the four below.
//
// It does everything /_control/agents/chat-seed does (chatSeed.ts), then:
// - Scout (Mira's, on "Mira's laptop"): purpose "Research and release notes", instructions
//   (SCOUT_INSTRUCTIONS), template "researcher", accessLevel "read_only", commandGroups
//   ["git-read", "gh-read"], web on, permissionMode "deny", model "", runtime "claude-code",
//   sessionMode "headless", inherit everything, starters ["What changed in the API this
//   week?"], shared with Tomás to use (shareMode "people"), so Nelka can't use it. One rule
//   allowed from a request: "WebFetch(domain:docs.github.com)" by Mira.
// - Quill (Tomás's, Codex, no computer): private.
// - "Mira's laptop" (online) reports Claude Code 2.1.3 (signed in, contract profile "shared"),
//   Codex 0.55.0 (signed in, models gpt-5-codex and gpt-5, visible sessions, profiles "shared"
//   and "isolated") and ACP with Gemini CLI found (and what it can do); host name "mira-laptop",
//   platform "linux", no work root; its inventory is null until set. "Mira's desktop" (online,
//   an older gateway that reports no runtimes) and "Old mini" (offline) as the chat seed has
//   them.
// - Nelka owns no agent and has "Nelka's desktop", online, with the laptop's runtimes; its host
//   name is `hostname` or "nelka-desktop". Tomás has no computer in Atlas.
// - Scout's statistics: 23 runs this week, 84 s on average, 92 % without errors, two earlier
//   runs; its check-backs: a pending one for Mira in the #general thread (she can cancel it) and
//   one done two days ago for Tomás.
// It answers {agentId, quillId, chatId, gateways: {laptop, desktop, mini, nelka}, people:
// {mira, tomas, nelka}, followupId} (followupId: the pending check-back).
//
// Governance starts afresh (governance.ts): no backup approvers, approvals in advance, grants,
// access given, versions, evaluations or transfers; both agents unpaused, personal, without
// maintainers, funding, examples or versions, not shared for copying, the gate off; no computer
// marked the workspace's. Copies made since go with the other agents made since.
//
// Controls for tests of these screens:
// - PUT /_control/agents/:agentId/settings {...fields}: merges fields into the agent's record
//   (shares, maintainers, ownership, needsOwnerSince, job…); sends "member.updated".
// - PUT /_control/agents/:agentId/stats {runsThisWeek?, averageSeconds?, successRate?,
//   recent?}: agentStats.ts.
// Others: gateways.ts (info, inventory), requests.ts (check-backs), capabilities.ts (rules),
// agentTools.ts (MCP secrets), statusReporters.ts (looks), jobLog.ts (entries).
import { forgetAgents } from "./agentAdmin.ts";
import { newAgentSettings } from "./agentSettings.ts";
import { setStats } from "./agentStats.ts";
import { addRule } from "./capabilities.ts";
import type { Controls } from "./control.ts";
import { setupStore } from "./gateways.ts";
import { HttpError, Layered, text, type Router } from "./http.ts";
import { agentNamed, isRec, person, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { requestStore } from "./requests.ts";
import { gatewayView, newId, type GatewayRec, type MemberRec } from "./state.ts";
import { memberView } from "./views.ts";

/** The seeded agents keep their ids from the default seed. */
const SCOUT_ID = "m-107";
const QUILL_ID = "m-108";

export const SCOUT_INSTRUCTIONS =
  "Answer from the repository and its history first, and link the commits you mention. " +
  "Keep release notes short: what changed, for whom, and what to do about it. " +
  "Never push, and never change files.";

/** What "Mira's laptop" and "Nelka's desktop" report. */
export function seededRuntimes() {
  return [
    {
      runtime: "claude-code",
      version: "2.1.3",
      signedIn: true,
      models: [],
      contract: { profiles: ["shared"] },
    },
    {
      runtime: "codex",
      version: "0.55.0",
      signedIn: true,
      models: ["gpt-5-codex", "gpt-5"],
      visible: true,
      contract: { profiles: ["shared", "isolated"] },
    },
    {
      runtime: "acp",
      acpAgents: [
        {
          preset: "gemini",
          name: "Gemini CLI",
          command: "gemini",
          args: ["--experimental-acp"],
          path: "/usr/local/bin/gemini",
          capabilities: {
            agentName: "gemini-cli",
            version: "0.9.0",
            resume: true,
            images: true,
            models: ["gemini-2.5-pro", "gemini-2.5-flash"],
            asksPermission: true,
          },
        },
      ],
    },
  ];
}

export function adminSeedControl(controls: Controls, realtime: Realtime) {
  return (below: Router): Router => {
    const r = new Layered(below);

    r.on("POST", "/_control/agents/admin-seed", async (ctx) => {
      const st = controls.state;
      const ws = workspaceOf(st, ctx.body);
      const hostname = text(ctx.body, "hostname").trim() || "nelka-desktop";
      const given = text(ctx.body, "now");
      const now = given ? Date.parse(given) : Date.now();
      if (Number.isNaN(now)) throw new HttpError(400, "now must be an ISO time.");
      const iso = (hoursAgo: number) => new Date(now - hoursAgo * 3_600_000).toISOString();
      const people = {
        mira: person(st, ws, "mira"),
        tomas: person(st, ws, "tomas"),
        nelka: person(st, ws, "nelka"),
      };

      // The seeded agents as they were: named, present, in their rooms.
      const original = (id: string, name: string, handle: string): MemberRec => {
        const agent = st.members.find((m) => m.id === id && m.workspaceId === ws.id);
        if (!agent) throw new HttpError(404, `${name} isn't in ${ws.name}: reset first.`);
        Object.assign(agent, { displayName: name, handle, removedAt: null, hidden: false });
        return agent;
      };
      const scout = original(SCOUT_ID, "Scout", "scout");
      const quill = original(QUILL_ID, "Quill", "quill");
      for (const c of st.conversations) {
        if (c.workspaceId !== ws.id || c.kind !== "room") continue;
        const home = c.name === "general" ? scout : c.name === "design" ? quill : null;
        if (home && !c.memberIds.includes(home.id)) c.memberIds.push(home.id);
      }

      // Agents made since go, and what every agent had gathered.
      const made = st.members.filter(
        (m) => m.workspaceId === ws.id && m.kind === "agent" && m !== scout && m !== quill,
      );
      for (const agent of made) {
        if (agent.removedAt) continue;
        Object.assign(agent, { removedAt: new Date(now).toISOString(), hidden: true });
        for (const c of st.conversations) c.memberIds = c.memberIds.filter((x) => x !== agent.id);
        realtime.broadcast(ws.id, { type: "member.removed", memberId: agent.id });
      }
      forgetAgents(st, new Set([scout.id, quill.id, ...made.map((m) => m.id)]));

      const seeded = (await below
        .match("POST", "/_control/agents/chat-seed")!
        .handler({ ...ctx, body: { workspaceId: ws.id, ...(given ? { now: given } : {}) } })) as {
        chatId: string;
        gateways: { laptop: string; desktop: string; mini: string };
        rooms: { general: string; releases: string };
        threadRootId: string;
      };

      // Computers.
      const gateway = (id: string) => st.gateways.find((g) => g.id === id)!;
      const laptop = gateway(seeded.gateways.laptop);
      laptop.info = { ...laptop.info, runtimes: seededRuntimes(), workRoot: null };
      let desk = st.gateways.find(
        (g) =>
          g.workspaceId === ws.id &&
          g.ownerMemberId === people.nelka.id &&
          g.name === "Nelka's desktop",
      );
      if (!desk) {
        desk = {
          id: newId(st, "g"),
          workspaceId: ws.id,
          name: "Nelka's desktop",
          kind: "computer",
          ownerMemberId: people.nelka.id,
          online: true,
          lastSeenAt: null,
          connectedAt: null,
          tokenCreatedAt: iso(48),
          alwaysOn: false,
          alwaysOnSetting: null,
          info: {},
          tokenHash: null,
        } satisfies GatewayRec;
        st.gateways.push(desk);
      }
      Object.assign(desk, {
        online: true,
        connectedAt: iso(1),
        lastSeenAt: iso(0),
        alwaysOn: false,
        alwaysOnSetting: null,
        info: { version: "0.6.9", hostname, platform: "linux", runtimes: seededRuntimes() },
      });
      const keep = new Set([laptop.id, seeded.gateways.desktop, seeded.gateways.mini, desk.id]);
      for (const g of st.gateways.filter((x) => x.workspaceId === ws.id && !keep.has(x.id))) {
        st.gateways = st.gateways.filter((x) => x !== g);
        for (const m of st.members) if (m.agent?.gatewayId === g.id) m.agent.gatewayId = null;
        realtime.broadcast(ws.id, { type: "gateway.removed", gatewayId: g.id });
      }
      const setups = setupStore(st);
      for (const id of keep) {
        setups.defaults.delete(id);
        setups.inventory.delete(id);
        delete (gateway(id) as GatewayRec & { workspace?: boolean }).workspace;
      }
      for (const g of [laptop, desk]) {
        realtime.broadcast(ws.id, { type: "gateway.updated", gateway: gatewayView(g) });
      }

      // The agents' settings.
      // Both start from a new agent's settings; Scout keeps the folder the chat seed gave it.
      const settled = () => ({
        ...newAgentSettings(),
        ownership: "personal",
        needsOwnerSince: null,
        maintainers: [],
        job: "",
        requireApproval: false,
        pausedAt: null,
        funding: null,
        configVersion: null,
        copiedFrom: null,
        configShared: false,
        examples: [],
        evalGate: false,
      });
      scout.agent = {
        ...scout.agent,
        ...settled(),
        workdir: scout.agent?.workdir ?? "",
        purpose: "Research and release notes",
        instructions: SCOUT_INSTRUCTIONS,
        gatewayId: laptop.id,
        starters: ["What changed in the API this week?"],
        shareMode: "people",
        shares: [{ memberId: people.tomas.id, permission: "use" }],
      };
      quill.agent = {
        ...quill.agent,
        ...settled(),
        runtime: "codex",
        shareMode: "private",
        shares: [],
      };
      for (const agent of [scout, quill]) {
        realtime.broadcast(ws.id, { type: "member.updated", member: memberView(agent) });
      }
      addRule(st, scout, "WebFetch(domain:docs.github.com)", "approval", people.mira.id);

      // Scout's numbers and check-backs.
      setStats(st, scout.id, {
        averageSeconds: 84,
        successRate: 0.92,
        recent: [
          {
            runId: "run-seed-deploys",
            status: "succeeded",
            text: "Summarise yesterday's deploys",
            requestedBy: people.tomas.id,
            roomId: seeded.rooms.general,
            createdAt: iso(20),
            durationSeconds: 72,
          },
          {
            runId: "run-seed-branches",
            status: "failed",
            text: "Compare the two release branches",
            requestedBy: people.mira.id,
            roomId: seeded.chatId,
            createdAt: iso(30),
            durationSeconds: 140,
          },
        ],
      });
      const requests = requestStore(st);
      requests.followups = requests.followups.filter((f) => f.agentId !== scout.id);
      const followup = (fields: Record<string, unknown> & { status: string }) => {
        const item = {
          id: newId(st, "followup"),
          workspaceId: ws.id,
          agentId: scout.id,
          cancelledBy: null,
          messageId: null,
          roomId: seeded.rooms.general,
          threadRootId: seeded.threadRootId,
          reason: null,
          ...fields,
        } as (typeof requests.followups)[number];
        requests.followups.push(item);
        return item;
      };
      const pending = followup({
        status: "pending",
        note: "Check whether the 0.7 release notes were merged",
        askedBy: people.mira.id,
        dueAt: iso(-3),
        reason: "waiting on the release branch",
      });
      followup({
        status: "done",
        note: "See whether CI went green on main",
        askedBy: people.tomas.id,
        dueAt: iso(48),
      });

      return {
        agentId: scout.id,
        quillId: quill.id,
        chatId: seeded.chatId,
        gateways: { ...seeded.gateways, nelka: desk.id },
        people: {
          mira: people.mira.id,
          tomas: people.tomas.id,
          nelka: people.nelka.id,
        },
        followupId: pending.id,
      };
    });

    // {...fields}: merges fields into an agent's record as other areas would set them (shares,
    // maintainers, ownership, needsOwnerSince, job…); sends "member.updated".
    r.on("PUT", "/_control/agents/:agentId/settings", ({ params, body }) => {
      const st = controls.state;
      const agent = agentNamed(st, workspaceOf(st, body), params.agentId);
      if (!isRec(body)) throw new HttpError(400, "Send the fields as an object.");
      const { workspaceId: _w, ...fields } = body;
      agent.agent = { ...agent.agent, ...fields };
      realtime.broadcast(agent.workspaceId, { type: "member.updated", member: memberView(agent) });
      return memberView(agent);
    });

    r.on("PUT", "/_control/agents/:agentId/stats", ({ params, body }) => {
      const st = controls.state;
      const agent = agentNamed(st, workspaceOf(st, body), params.agentId);
      return setStats(st, agent.id, body);
    });

    return r;
  };
}
