// The page's view of the local gateway: what the native "gateway_status" command reports,
// read defensively because the record comes from another program.

export interface GatewayConnection {
  server: string;
  gatewayId: string | null;
  gatewayName: string | null;
  workspaceName: string | null;
  connected: boolean;
  token: string | null;
  lastError: string | null;
}

export interface GatewayService {
  installed: boolean;
  running: boolean;
}

export interface LocalGatewayStatus {
  supported: boolean;
  available: boolean;
  connections: GatewayConnection[];
  running: boolean;
  service: GatewayService | null;
  claudeCodeVersion: string | null;
  error: string | null;
}

type Obj = Record<string, unknown>;

function asObject(value: unknown): Obj | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Obj)
    : null;
}

/** A non-empty string, else null. */
function text(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** Trims and drops trailing "/" so addresses compare as the same server. */
export function trimServer(server: string): string {
  return server.trim().replace(/\/+$/, "");
}

/** The view outside the desktop shell. */
export function unsupportedStatus(): LocalGatewayStatus {
  return {
    supported: false,
    available: false,
    connections: [],
    running: false,
    service: null,
    claudeCodeVersion: null,
    error: null,
  };
}

/** The view when the status command itself failed. */
export function failedStatus(error: string): LocalGatewayStatus {
  return { ...unsupportedStatus(), supported: true, error };
}

function readConnection(entry: unknown, serviceRuns: boolean): GatewayConnection | null {
  const obj = asObject(entry);
  if (!obj) return null;
  const raw = text(obj.server) ?? text(obj.serverUrl) ?? text(obj.url);
  const server = raw === null ? "" : trimServer(raw);
  if (server === "") return null;
  const gateway = asObject(obj.gateway);
  const workspace = asObject(obj.workspace);
  return {
    server,
    gatewayId: text(obj.gatewayId) ?? text(gateway?.id),
    gatewayName: text(obj.gatewayName) ?? text(gateway?.name) ?? text(obj.name),
    workspaceName: text(obj.workspaceName) ?? text(workspace?.name),
    connected: typeof obj.connected === "boolean" ? obj.connected : serviceRuns,
    token: text(obj.token),
    lastError: text(obj.lastError),
  };
}

/** Builds the page's view from the record "gateway_status" answered. */
export function normaliseGatewayStatus(record: unknown): LocalGatewayStatus {
  const rec = asObject(record) ?? {};
  const status = asObject(rec.status) ?? {};
  const serviceObj = asObject(rec.service);
  const service: GatewayService | null = serviceObj
    ? { installed: serviceObj.installed === true, running: serviceObj.running === true }
    : null;
  const serviceRuns = service?.running ?? false;
  const entries = Array.isArray(status.connections) ? status.connections : [status];
  const connections = entries
    .map((entry) => readConnection(entry, serviceRuns))
    .filter((c): c is GatewayConnection => c !== null);
  return {
    supported: true,
    available: rec.available === true,
    connections,
    running: typeof status.running === "boolean" ? status.running : serviceRuns,
    service,
    claudeCodeVersion: text(status.claudeCodeVersion) ?? text(asObject(status.claudeCode)?.version),
    error: text(rec.error),
  };
}
