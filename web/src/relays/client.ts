// The relays client: one function per server operation on the workspace's relays.
import type { Api } from "../lib/api/client";
import { seg } from "../lib/api/request";
import type {
  InstallPreview,
  NewRelay,
  Relay,
  RelayActivity,
  RelayCommand,
  RelayEvent,
  RelayMessageAction,
  RelayPermission,
  RelayUpdate,
  RelayWithSecret,
} from "./types";

const ROOT = "/api/workspace/bots";
// Tells the server this client knows the message-actions permission, so it sends it.
const UNDERSTANDS = "?understands=message-actions";
const one = (id: string) => `${ROOT}/${seg(id)}`;
const install = (code: string) => `/api/workspace/relays/install/${seg(code)}${UNDERSTANDS}`;

/** A list answered bare or inside an object under `key`. */
function listIn<T>(answer: unknown, key: string): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const inner = (answer as Record<string, unknown> | null)?.[key];
  return Array.isArray(inner) ? (inner as T[]) : [];
}

function withSecret(answer: { bot: Relay; secret?: string | null }): RelayWithSecret {
  return { bot: answer.bot, secret: answer.secret ?? null };
}

export type RelaysClient = ReturnType<typeof createRelaysClient>;

export function createRelaysClient(api: Pick<Api, "call">) {
  const { call } = api;
  return {
    list: async (): Promise<Relay[]> =>
      listIn<Relay>(await call<unknown>("GET", ROOT + UNDERSTANDS), "bots"),
    create: (body: NewRelay) => call<Relay>("POST", ROOT, body),
    update: (id: string, body: RelayUpdate) => call<Relay>("PATCH", one(id) + UNDERSTANDS, body),
    setEvents: async (id: string, eventUrl: string | null, events: RelayEvent[]) =>
      withSecret(await call("PUT", `${one(id)}/events`, { eventUrl, events })),
    rotateSigning: async (id: string) =>
      withSecret(await call("POST", `${one(id)}/signing-secret`, {})),
    setCommands: (id: string, commands: RelayCommand[]) =>
      call<Relay>("PUT", `${one(id)}/commands`, { commands }),
    setMessageActions: (id: string, actions: RelayMessageAction[]) =>
      call<Relay>("PUT", `${one(id)}/message-actions`, { actions }),
    previewInstall: (code: string) => call<InstallPreview>("GET", install(code)),
    install: (code: string, permissions: RelayPermission[]) =>
      call<Relay>("POST", install(code), { permissions }),
    remove: (id: string) => call<unknown>("DELETE", one(id)),
    rotateToken: async (id: string) => withSecret(await call("POST", `${one(id)}/token`, {})),
    revokeToken: (id: string) => call<Relay>("DELETE", `${one(id)}/token`),
    setRooms: (id: string, roomIds: string[]) =>
      call<Relay>("PUT", `${one(id)}/rooms`, { roomIds }),
    createWebhook: (id: string, roomId: string, name: string) =>
      call<{ bot: Relay; url: string }>("POST", `${one(id)}/webhooks`, { roomId, name }),
    deleteWebhook: (id: string, webhookId: string) =>
      call<Relay>("DELETE", `${one(id)}/webhooks/${seg(webhookId)}`),
    activity: async (id: string): Promise<RelayActivity[]> =>
      listIn<RelayActivity>(await call<unknown>("GET", `${one(id)}/activity`), "activity"),
  };
}
