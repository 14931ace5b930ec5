// Every /api/ call as it reached a route (method, path, query, JSON body, who sent it), so a test
// can check what a button sent. Form uploads are recorded by their field names only, MCP
// servers' and workspace connections' values as "(secret)" (a connection's null and "" as sent,
// so a test sees what was kept and what was wiped), and relay webhooks' paths without their
// secret.
import type { IncomingMessage } from "node:http";
import type { Controls } from "./control.ts";
import { redactedBody } from "./agentTools.ts";
import { withoutHookToken } from "./automationsHooks.ts";
import { redactedConnectionBody } from "./connections.ts";
import { redactedFeedBody, withoutSignInToken } from "./feeds.ts";
import { FormBody, Layered, type Router } from "./http.ts";
import { withoutRelayHookSecret } from "./relays.ts";
import { userForToken } from "./rest.ts";
import { memberOf } from "./views.ts";

/** Far more than a test makes; the oldest go first. */
const KEEP = 5_000;

function memberIdOf(controls: Controls, req: IncomingMessage): string | null {
  const state = controls.state;
  const token = /^Bearer (.+)$/.exec(req.headers.authorization ?? "")?.[1]?.trim() ?? null;
  const user = userForToken(state, token);
  if (!user) return null;
  const asked = req.headers["x-workspace-id"];
  const ws = state.workspaces.find(
    (w) => (typeof asked === "string" && asked ? w.id === asked : true) && memberOf(state, w, user),
  );
  return ws ? (memberOf(state, ws, user)?.id ?? null) : null;
}

/** A path without the secrets some addresses carry (automation and relay webhooks, sign-ins). */
export function secretFreePath(path: string): string {
  return withoutSignInToken(withoutRelayHookSecret(withoutHookToken(path)));
}

export function record(
  controls: Controls,
  req: IncomingMessage,
  method: string,
  path: string,
  query: URLSearchParams,
  body: unknown,
): void {
  // MCP servers' and connections' keys and tokens are kept out of the record.
  const kept =
    body instanceof FormBody
      ? { form: body.parts.map((p) => p.name) }
      : (redactedFeedBody(path, redactedConnectionBody(path, redactedBody(path, body))) ?? null);
  controls.recorded.push({
    method,
    path,
    query: Object.fromEntries(query),
    body: kept,
    memberId: memberIdOf(controls, req),
    at: new Date().toISOString(),
  });
  if (controls.recorded.length > KEEP) controls.recorded.splice(0, controls.recorded.length - KEEP);
}

export function recorderControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  // ?prefix=/api/runs (optional) and ?method=POST (optional); newest last.
  r.on("GET", "/_control/recorded", ({ query }) => {
    const prefix = query.get("prefix") ?? "";
    const method = query.get("method")?.toUpperCase();
    return {
      calls: controls.recorded.filter(
        (c) => c.path.startsWith(prefix) && (!method || c.method === method),
      ),
    };
  });
  const clear = () => {
    controls.recorded.length = 0;
    return { ok: true };
  };
  r.on("DELETE", "/_control/recorded", clear);
  r.on("POST", "/_control/recorded/clear", clear);
  return r;
}
