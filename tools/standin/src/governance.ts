// Governing an agent: sharing and approvals, configuration versions and evaluations, the agent
// directory and copies, and ownership. The routes live in governanceSharing.ts,
// governanceConfigs.ts, governanceEvals.ts and governanceOwnership.ts; what they keep, in
// governanceStore.ts. Another person's stand-in answers 404 everywhere here.
//
// Who may (403 with a plain message otherwise):
// - as owner (its owner while it has one; workspace owners for a workspace agent or one that
//   needs an owner): sharing, pause, backup approvers, approvals in advance, owner-access
//   settings, the evaluation gate, "let others copy it", applying a version (going back, or a
//   copy's "Use this version"), publishing past a failed gate (only with `override`).
// - managers (owner, maintainers, "manage" shares, workspace owners of a workspace agent):
//   grants in words, publishing, evaluation cases, runs and reviews, examples (PATCH
//   /api/agents/:id {examples}, agentAdmin.ts), reading backup approvers, policies and access.
// - ownership (its owner; for a workspace agent or one that needs an owner, workspace owners
//   and its maintainers): maintainers (anyone may remove themselves) and handing it over.
//   Accepting or declining: the receiver (workspace owners for the workspace); cancelling: the
//   giver or whoever may act.
//
// REST (member answers are the member record; each change sends "member.updated"):
// - PUT /api/agents/:id/sharing {mode, people: [{memberId, permission}], requireApproval}
// - POST /api/agents/:id/pause {paused} → {}
// - GET|POST /api/agents/:id/backup-approvers ({approverId, expiresAt}); DELETE …/:entryId.
//   Expired entries aren't listed.
// - GET|POST /api/agents/:id/access-policies (newest first, revoked ones too); DELETE
//   …/:policyId → {sentBackForApproval}: how many of the requester's runs under it went back to
//   waiting for approval (set by the control below).
// - GET|PUT /api/agents/:id/access → {canEdit, settings: {othersReach, managersAnswer,
//   messageTeammates, postElsewhere}, grants}; DELETE /api/agents/:id/access-grants/:grantId.
//   Grants come from owner asks allowed (requests.ts); a full-access agent reaches "computer".
// - GET|POST /api/agents/:id/grants, PUT|DELETE …/:grantId: {id, agentId, text, expiresAt,
//   expired, createdBy, createdAt}; a capability request's access grant adds one too.
// - GET /api/agents/:id/config-versions → {versions (newest first), unpublished (names of what
//   changed since the latest: instructions, examples, abilities, tools, skills, MCP servers,
//   model, runtime), current (the configuration now)}; to non-managers of an agent shared for
//   copying, only the versions.
// - POST /api/agents/:id/config-versions {summary, override?} → the version; 409 when nothing
//   changed. Copies of the agent get copiedFrom.latestVersion = the new number.
// - POST /api/agents/:id/config-versions/:versionId/apply {} → {agent, missing}: one of its own
//   versions, or (a copy) one of its source's.
// - PUT /api/agents/:id/config-sharing {shared}; PUT /api/agents/:id/eval-gate {on}.
// - GET /api/agents/:id/evals → {cases, runs (newest first), gate, promotion {allowed,
//   reason}}; POST|PUT|DELETE /api/agents/:id/eval-cases[/:caseId]; POST /api/agents/:id/evals
//   {} → a run with every result pending; POST …/evals/:runId/cancel; POST
//   …/evals/:runId/results/:caseId/review {passed, note} → the evaluation.
// - GET /api/agent-directory: others' agents the viewer can use, or copy (shared for copying,
//   with a published version).
// - GET /api/agent-configs/:versionId/check[?gatewayId=] → missing items {kind ("computer",
//   "runtime", "mcp_server", "skill"), name, detail}; POST /api/agent-configs/:versionId/copy
//   {name, gatewayId} → {agent, missing}: private, on the viewer's computer, copiedFrom set.
// - POST|DELETE /api/agents/:id/maintainers[/:memberId] → the member.
// - POST /api/agents/:id/transfers {to: member id | "workspace"} → the transfer; GET
//   /api/agent-transfers → pending ones the viewer can accept, gave, or may act on, with
//   canAccept; POST /api/agent-transfers/:id/accept {gatewayId, funding?} → {agent,
//   droppedServers, retiredMemories}; …/decline {}; …/cancel {}.
// - PUT /api/gateways/:id/workspace {on} (gateways.ts).
//
// Controls:
// - POST /_control/agents/admin-seed {hostname?} (agentAdminSeed.ts) clears all of the above
//   for Atlas: Scout (Mira's, shared with Tomás to use) and Quill (Tomás's, private) with no
//   versions, examples, maintainers, funding or evaluation, the gate off, not shared for
//   copying, not paused; copies made since removed; no computer the workspace's. It answers
//   {agentId (Scout), quillId, chatId, followupId, gateways: {laptop, desktop, mini, nelka},
//   people: {mira, tomas, nelka}}.
// - POST /_control/agents/:id/access-policies/:policyId/waiting {count}: that many of the
//   requester's runs wait under the policy (so taking it back answers sentBackForApproval =
//   count). `policyId` may be the requester's name or id: their newest policy not taken back.
// - POST /_control/agents/:id/access-grants {requester, access?, scope?, expiresAt?}: access
//   given as an owner ask's "allow" would; answers the grant.
// - POST /_control/agents/:id/evals/:runId/advance {results?: [{caseId, status?, output?}]}:
//   finishes pending results (default: each case's checks decide on the scripted answer
//   "Here's my answer to “{prompt}”."; no checks → "review"); runId "latest" for the newest
//   run. A run's status is "running", then "done" (or "cancelled": pending results "error").
// - POST /_control/agent-transfers {agentId, from?, to}: offers a hand-over.
// - PUT /_control/agents/:id {...fields}: merges fields into the agent's record
//   (needsOwnerSince, ownership, funding, configShared…) and sends "member.updated".
// Agents and people are named by id, handle or first name in controls.
import type { Controls } from "./control.ts";
import { configsApi } from "./governanceConfigs.ts";
import { evalsApi, evalsControl } from "./governanceEvals.ts";
import { ownershipApi, ownershipControl } from "./governanceOwnership.ts";
import { sharingApi } from "./governanceSharing.ts";
import { addAccessGrant, agentChanged, governanceStore } from "./governanceStore.ts";
import { HttpError, Layered, field, type Router } from "./http.ts";
import { agentNamed, findPerson, isRec, person, timeField, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";

/** The realtime channel of each server, for the controls (mounted without it). */
const channels = new WeakMap<Controls, Realtime>();

export function governanceApi(controls: Controls, realtime: Realtime, below: Router): Router {
  channels.set(controls, realtime);
  return sharingApi(
    controls,
    realtime,
    configsApi(
      controls,
      realtime,
      evalsApi(controls, realtime, ownershipApi(controls, realtime, below)),
    ),
  );
}

export function governanceControl(controls: Controls, below: Router): Router {
  const r = new Layered(evalsControl(controls, ownershipControl(controls, below)));
  const st = () => controls.state;

  r.on("POST", "/_control/agents/:id/access-policies/:policyId/waiting", ({ params, body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, params.id);
    const policies = governanceStore(state).policies.filter((p) => p.agentId === agent.id);
    const requester = findPerson(state, ws, params.policyId);
    const policy =
      policies.find((p) => p.id === params.policyId) ??
      policies.filter((p) => p.requesterId === requester?.id && !p.revokedAt).at(-1);
    if (!policy) throw new HttpError(404, `${agent.displayName} has no such approval in advance.`);
    const count = field(body, "count");
    if (typeof count !== "number" || !Number.isInteger(count) || count < 0) {
      throw new HttpError(400, "count is a whole number.");
    }
    policy.waiting = count;
    return { id: policy.id, waiting: count };
  });

  r.on("POST", "/_control/agents/:id/access-grants", ({ params, body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, params.id);
    const access = field(body, "access");
    return addAccessGrant(state, {
      agentId: agent.id,
      requesterId: person(state, ws, field(body, "requester") ?? "tomas").id,
      access: isRec(access)
        ? access
        : { folders: [{ path: "src", edit: true }], commands: [], web: [] },
      scope: typeof field(body, "scope") === "string" ? String(field(body, "scope")) : "always",
      expiresAt: timeField(body, "expiresAt", null),
    });
  });

  r.on("PUT", "/_control/agents/:id", ({ params, body }) => {
    const state = st();
    const agent = agentNamed(state, workspaceOf(state, body), params.id);
    if (!isRec(body)) throw new HttpError(400, "Send the fields as an object.");
    const { workspaceId: _w, ...fields } = body;
    agent.agent = { ...agent.agent, ...fields };
    const realtime = channels.get(controls);
    if (!realtime) throw new HttpError(500, "The realtime channel isn't there.");
    return agentChanged(realtime, agent);
  });

  return r;
}
