// The workspace's services settings: file storage, e-mail, transcription, memory and voice
// calls. Owners only. Secrets are taken, checked and kept here, and never answered: a record
// says only that one is set. Capabilities follow every change.
//
// REST (each save answers the whole record; voice answers {voice}):
// - GET /api/workspace/settings {storage, mail, transcription, memory, canStoreSecrets}
// - PUT/DELETE …/settings/storage {endpoint, region, bucket, accessKeyId, secretAccessKey?,
//   forcePathStyle, prefix}
// - PUT/DELETE …/settings/mail {host, port, secure, user, password?, from};
//   POST …/mail/test {to}
// - PUT/DELETE …/settings/transcription {provider, model, language, mode, baseUrl, apiKey?};
//   POST …/transcription/test
// - PUT/DELETE …/settings/memory {summaries, provider?, model?, baseUrl?, apiKey?};
//   POST …/memory/test; GET …/memory/status {summarised, waiting, failed, error}
// - GET/PUT/DELETE …/settings/voice; POST …/voice/test
// A key is refused, as a real provider's check would, when it starts with "bad" or is shorter
// than 8 characters: "{provider}.auth: invalid api key".
// Controls: PUT /_control/workspace-settings {canStoreSecrets?, memoryStatus?} and
// GET /_control/workspace-settings/secrets (what was stored, for tests).
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import type { State, WorkspaceRec } from "./state.ts";
import { workspaceView } from "./views.ts";

type Rec = Record<string, unknown>;

interface Store {
  canStoreSecrets: boolean;
  storage: (Rec & { secret: string }) | null;
  mail: (Rec & { password: string }) | null;
  transcription: (Rec & { key: string }) | null;
  memory: Rec & { key: string };
  voice: (Rec & { key: string }) | null;
  memoryStatus: { summarised: number; waiting: number; failed: number; error: string | null };
  sentMail: string[];
}

const stores = new WeakMap<State, Map<string, Store>>();

const NO_MEMORY = { summaries: "agents", provider: null, model: "", baseUrl: "", key: "" };

function storeOf(state: State, ws: WorkspaceRec): Store {
  let all = stores.get(state);
  if (!all) stores.set(state, (all = new Map()));
  let s = all.get(ws.id);
  if (!s) {
    s = {
      canStoreSecrets: true,
      storage: null,
      mail: null,
      transcription: null,
      memory: { ...NO_MEMORY },
      voice: null,
      memoryStatus: { summarised: 0, waiting: 0, failed: 0, error: null },
      sentMail: [],
    };
    all.set(ws.id, s);
  }
  return s;
}

const TRANSCRIBERS = ["openai", "groq", "deepgram", "assemblyai"];
const SUMMARISERS = ["openai", "anthropic"];

/** A provider's refusal, prefixed as the real server passes it on. */
function checkKey(provider: string, key: string): void {
  if (key.length < 8 || key.startsWith("bad")) {
    throw new HttpError(400, `${provider}.auth: invalid api key`);
  }
}

const str = (body: unknown, name: string) => text(body, name).trim();

function secretOf(body: unknown, name: string): string | null {
  const value = field(body, name);
  if (value === undefined) return null;
  if (typeof value !== "string") throw new HttpError(400, `${name} is a string.`);
  return value;
}

function requireSecrets(s: Store): void {
  if (!s.canStoreSecrets) {
    throw new HttpError(409, "settings.secret: PELLMORA_SECRET_KEY isn't set on the server");
  }
}

function publicRecord(s: Store) {
  const { secret, ...storage } = s.storage ?? { secret: "" };
  const { password, ...mail } = s.mail ?? { password: "" };
  const { key: tKey, ...transcription } = s.transcription ?? { key: "" };
  const { key: mKey, ...memory } = s.memory;
  return {
    storage: s.storage ? { ...storage, secretSet: secret !== "" } : null,
    mail: s.mail ? { ...mail, passwordSet: password !== "" } : null,
    transcription: s.transcription ? { ...transcription, keySet: tKey !== "" } : null,
    memory: { ...memory, keySet: mKey !== "" },
    canStoreSecrets: s.canStoreSecrets,
  };
}

function voiceRecord(s: Store) {
  if (!s.voice) return { voice: null, canStoreSecrets: s.canStoreSecrets };
  const { key, ...voice } = s.voice;
  return { voice: { ...voice, keySet: key !== "" }, canStoreSecrets: s.canStoreSecrets };
}

export function workspaceSettingsApi(controls: Controls, realtime: Realtime, below: Router) {
  const r = new Layered(below);
  const base = "/api/workspace/settings";
  const owner = (ctx: Ctx) => {
    const at = inWorkspace(controls.state, ctx);
    if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners can change this.");
    return { ws: at.ws, user: at.user, s: storeOf(controls.state, at.ws) };
  };
  const follow = (ws: WorkspaceRec, caps: Rec) => {
    ws.capabilities = { ...ws.capabilities, ...caps };
    realtime.broadcast(ws.id, {
      type: "workspace.updated",
      workspace: workspaceView(controls.state, ws),
    });
  };

  r.on("GET", base, (ctx) => publicRecord(owner(ctx).s));

  r.on("PUT", `${base}/storage`, (ctx) => {
    const { ws, s } = owner(ctx);
    requireSecrets(s);
    const endpoint = str(ctx.body, "endpoint");
    const bucket = str(ctx.body, "bucket");
    const accessKeyId = str(ctx.body, "accessKeyId");
    const secret = secretOf(ctx.body, "secretAccessKey") ?? s.storage?.secret ?? "";
    if (!endpoint || !bucket || !accessKeyId) {
      throw new HttpError(400, "storage.fields: endpoint, bucket and access key ID are needed");
    }
    if (!secret) throw new HttpError(400, "storage.secret: the secret access key is needed");
    if (secret.startsWith("bad")) throw new HttpError(400, "storage.bucket: access denied");
    s.storage = {
      endpoint,
      region: str(ctx.body, "region"),
      bucket,
      accessKeyId,
      forcePathStyle: field(ctx.body, "forcePathStyle") === true,
      prefix: str(ctx.body, "prefix"),
      secret,
    };
    follow(ws, { files: true });
    return publicRecord(s);
  });
  r.on("DELETE", `${base}/storage`, (ctx) => {
    const { ws, s } = owner(ctx);
    s.storage = null;
    follow(ws, { files: false });
    return publicRecord(s);
  });

  r.on("PUT", `${base}/mail`, (ctx) => {
    const { ws, s } = owner(ctx);
    requireSecrets(s);
    const host = str(ctx.body, "host");
    const from = str(ctx.body, "from");
    const port = field(ctx.body, "port");
    if (!host || !from) throw new HttpError(400, "mail.fields: host and From are needed");
    if (typeof port !== "number" || !Number.isInteger(port) || port < 1 || port > 65535) {
      throw new HttpError(400, "mail.port: 1 to 65535");
    }
    const user = str(ctx.body, "user");
    const password = secretOf(ctx.body, "password") ?? s.mail?.password ?? "";
    if (user && !password) throw new HttpError(400, "mail.auth: a password is needed");
    if (password.startsWith("bad")) throw new HttpError(400, "smtp.auth: authentication failed");
    s.mail = { host, port, secure: field(ctx.body, "secure") === true, user, from, password };
    follow(ws, { mail: true });
    return publicRecord(s);
  });
  r.on("DELETE", `${base}/mail`, (ctx) => {
    const { ws, s } = owner(ctx);
    s.mail = null;
    follow(ws, { mail: controls.state.server.mail });
    return publicRecord(s);
  });
  r.on("POST", `${base}/mail/test`, (ctx) => {
    const { ws, user, s } = owner(ctx);
    if (ws.capabilities?.mail !== true && !controls.state.server.mail) {
      throw new HttpError(409, "mail.off: email isn't set up");
    }
    const to = str(ctx.body, "to") || user.email;
    s.sentMail.push(to);
    return { sent: to };
  });

  r.on("PUT", `${base}/transcription`, (ctx) => {
    const { ws, s } = owner(ctx);
    requireSecrets(s);
    const provider = str(ctx.body, "provider");
    if (!TRANSCRIBERS.includes(provider)) throw new HttpError(400, "That provider isn't known.");
    const typed = secretOf(ctx.body, "apiKey");
    const key = typed ?? (s.transcription?.provider === provider ? s.transcription.key : "");
    checkKey(provider, key);
    const mode = str(ctx.body, "mode") === "always" ? "always" : "fallback";
    s.transcription = {
      provider,
      model: str(ctx.body, "model"),
      language: str(ctx.body, "language"),
      mode,
      baseUrl: str(ctx.body, "baseUrl"),
      key,
    };
    follow(ws, { transcription: provider });
    return publicRecord(s);
  });
  r.on("DELETE", `${base}/transcription`, (ctx) => {
    const { ws, s } = owner(ctx);
    s.transcription = null;
    follow(ws, { transcription: "off" });
    return publicRecord(s);
  });
  r.on("POST", `${base}/transcription/test`, (ctx) => {
    const { s } = owner(ctx);
    if (!s.transcription) throw new HttpError(409, "transcription.off: no provider");
    checkKey(String(s.transcription.provider), s.transcription.key);
    return { ok: true };
  });

  r.on("PUT", `${base}/memory`, (ctx) => {
    const { s } = owner(ctx);
    const summaries = str(ctx.body, "summaries");
    if (summaries === "agents" || summaries === "off") {
      s.memory = { ...s.memory, summaries };
      return publicRecord(s);
    }
    if (summaries !== "model") throw new HttpError(400, "summaries is agents, model or off.");
    requireSecrets(s);
    const provider = str(ctx.body, "provider");
    if (!SUMMARISERS.includes(provider)) throw new HttpError(400, "That provider isn't known.");
    const typed = secretOf(ctx.body, "apiKey");
    const key = typed ?? (s.memory.provider === provider ? s.memory.key : "");
    checkKey(provider, key);
    s.memory = {
      summaries,
      provider,
      model: str(ctx.body, "model"),
      baseUrl: str(ctx.body, "baseUrl"),
      key,
    };
    return publicRecord(s);
  });
  r.on("DELETE", `${base}/memory`, (ctx) => {
    const { s } = owner(ctx);
    s.memory = { ...NO_MEMORY };
    return publicRecord(s);
  });
  r.on("POST", `${base}/memory/test`, (ctx) => {
    const { s } = owner(ctx);
    if (s.memory.summaries !== "model" || !s.memory.key) {
      throw new HttpError(409, "memory.key: no key is stored");
    }
    checkKey(String(s.memory.provider), s.memory.key);
    return { ok: true };
  });
  r.on("GET", `${base}/memory/status`, (ctx) => owner(ctx).s.memoryStatus);

  r.on("GET", `${base}/voice`, (ctx) => voiceRecord(owner(ctx).s));
  r.on("PUT", `${base}/voice`, (ctx) => {
    const { ws, s } = owner(ctx);
    requireSecrets(s);
    const typed = secretOf(ctx.body, "apiKey");
    const key = typed ?? s.voice?.key ?? "";
    checkKey("openai", key);
    const minutes = (name: string, fallback: number) => {
      const n = field(ctx.body, name);
      return typeof n === "number" && n > 0 ? n : fallback;
    };
    const notes = field(ctx.body, "notesLanguage");
    s.voice = {
      enabled: field(ctx.body, "enabled") === true,
      model: str(ctx.body, "model"),
      voice: str(ctx.body, "voice"),
      baseUrl: str(ctx.body, "baseUrl"),
      maxCallMinutes: minutes("maxCallMinutes", 15),
      maxDailyMinutes: minutes("maxDailyMinutes", 60),
      setupCalls: field(ctx.body, "setupCalls") !== false,
      notesLanguage: typeof notes === "string" ? notes : (s.voice?.notesLanguage ?? "en"),
      key,
    };
    follow(ws, { voice: s.voice.enabled });
    return { voice: voiceRecord(s).voice };
  });
  r.on("DELETE", `${base}/voice`, (ctx) => {
    const { ws, s } = owner(ctx);
    s.voice = null;
    follow(ws, { voice: false });
    return { voice: null };
  });
  r.on("POST", `${base}/voice/test`, (ctx) => {
    const { s } = owner(ctx);
    if (!s.voice) throw new HttpError(409, "voice.off: no provider");
    checkKey("openai", s.voice.key);
    return { ok: true };
  });
  return r;
}

export function workspaceSettingsControl(controls: Controls, below: Router) {
  const r = new Layered(below);
  const wsOf = (body: unknown) => {
    const id = text(body, "workspaceId");
    const ws = id
      ? controls.state.workspaces.find((w) => w.id === id)
      : controls.state.workspaces[0];
    if (!ws) throw new HttpError(404, "No such workspace.");
    return ws;
  };
  r.on("PUT", "/_control/workspace-settings", (ctx) => {
    const s = storeOf(controls.state, wsOf(ctx.body));
    const can = field(ctx.body, "canStoreSecrets");
    if (typeof can === "boolean") s.canStoreSecrets = can;
    const status = field(ctx.body, "memoryStatus");
    if (isRec(status)) s.memoryStatus = { ...s.memoryStatus, ...status };
    return { ok: true };
  });
  // What was stored, secrets included: only tests read this.
  r.on("GET", "/_control/workspace-settings/secrets", (ctx) => {
    const s = storeOf(controls.state, wsOf({ workspaceId: ctx.query.get("workspaceId") ?? "" }));
    return {
      storage: s.storage?.secret ?? null,
      mail: s.mail?.password ?? null,
      transcription: s.transcription?.key ?? null,
      memory: s.memory.key || null,
      voice: s.voice?.key ?? null,
      sentMail: s.sentMail,
    };
  });
  return r;
}

/** A settings body with its secrets replaced, for the recorder. */
export function redactedSettingsBody(path: string, body: unknown): unknown {
  if (!path.startsWith("/api/workspace/settings") || !isRec(body)) return body;
  const out: Rec = { ...body };
  for (const name of ["secretAccessKey", "password", "apiKey"]) {
    if (name in out) out[name] = "(secret)";
  }
  return out;
}
