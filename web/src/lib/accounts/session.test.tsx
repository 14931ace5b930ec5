import { act, render, waitFor } from "@testing-library/react";
import type { Me } from "../api/types";
import { installFakeFetch, type FakeFetch } from "../api/testing";
import { DIRECTORY_KEY } from "./directory";
import { SessionProvider, useSession, type Session } from "./session";
import { memoryStore } from "./storage";
import { createAccountsStore, type Account, type AccountsStore } from "./store";

const A = "https://a.example.com";
const B = "https://b.example.com";
const account = (server: string): Account => ({
  server,
  token: `tok-${server.slice(8, 9)}`,
  userId: "u1",
  name: "Mira",
  email: "mira@example.com",
});
const me = (workspaceId: string | null, name = "Mira"): Me => ({
  user: { id: "u1", name, email: "mira@example.com" },
  workspace: workspaceId ? { id: workspaceId, name: workspaceId.toUpperCase() } : null,
  workspaces: workspaceId ? [{ id: workspaceId, name: workspaceId.toUpperCase() }] : [],
  member: workspaceId ? { id: "m1", kind: "human", displayName: name, role: "owner" } : null,
});

let fake: FakeFetch;
let store: AccountsStore;
let storage: ReturnType<typeof memoryStore>;
let session: Session;

function Probe() {
  session = useSession();
  return null;
}

/** Lets pending directory refreshes land inside act. */
const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));

function mount() {
  return render(
    <SessionProvider store={store} storage={storage}>
      <Probe />
    </SessionProvider>,
  );
}

beforeEach(() => {
  fake = installFakeFetch();
  storage = memoryStore();
  store = createAccountsStore(storage);
});
afterEach(() => {
  fake.restore();
  vi.useRealTimers();
});

it("guards its hook", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => render(<Probe />)).toThrow("useSession outside SessionProvider");
  vi.restoreAllMocks();
});

it("without an account is ready with a token-less client for the pending server", () => {
  store.setPendingServer(A);
  mount();
  expect(session.status).toBe("ready");
  expect(session.me).toBeNull();
  expect(session.api?.server).toBe(A);
  expect(session.api?.workspaceId).toBeNull();
});

it("loads me for the active account and opens the workspace it names, once", async () => {
  store.signedIn(account(A), null);
  fake.routes[`GET ${A}/api/me`] = { json: me("w1") };
  fake.routes[`GET ${A}/api/workspaces`] = { json: [] };
  mount();
  expect(session.status).toBe("loading");
  await waitFor(() => expect(session.status).toBe("ready"));
  expect(session.me?.workspace?.id).toBe("w1");
  expect(store.snapshot().active).toEqual({ server: A, workspaceId: "w1" });
  expect(session.api?.workspaceId).toBe("w1");
  expect(fake.requests.filter((r) => r.url.endsWith("/api/me"))).toHaveLength(1);
});

it.each([
  { name: "a reply without a user removes the account", reply: { json: { workspaces: [] } } },
  { name: "a 401 removes the account", reply: { status: 401, json: { error: "Sign in again." } } },
])("$name and brings back the sign-in for that server", async ({ reply }) => {
  store.signedIn(account(A), "w1");
  fake.routes[`GET ${A}/api/me`] = reply;
  fake.routes[`GET ${A}/api/workspaces`] = { json: [] };
  mount();
  await waitFor(() => expect(store.snapshot().accounts).toEqual([]));
  expect(store.snapshot().pendingServer).toBe(A);
  expect(session.status).toBe("ready");
});

it("keeps any other failure as the error, and retry loads again", async () => {
  store.signedIn(account(A), "w1");
  fake.routes[`GET ${A}/api/me`] = "network-error";
  fake.routes[`GET ${A}/api/workspaces`] = { json: [] };
  mount();
  await waitFor(() => expect(session.status).toBe("error"));
  expect(session.error).toBe("Can't reach a.example.com. Check the address and your connection.");
  fake.routes[`GET ${A}/api/me`] = { json: me("w1") };
  act(() => session.retry());
  expect(session.status).toBe("loading");
  await waitFor(() => expect(session.status).toBe("ready"));
});

it("drops a reply that arrives after the client changed", async () => {
  store.signedIn(account(A), "w1");
  store.signedIn(account(B), "w2");
  store.setActive(A, "w1");
  let answerA: (v: unknown) => void = () => {};
  fake.routes[`GET ${A}/api/me`] = () =>
    new Promise((r) => (answerA = () => r({ json: me("w1", "From A") })));
  fake.routes[`GET ${B}/api/me`] = { json: me("w2", "From B") };
  fake.routes["GET /api/workspaces"] = { json: [] };
  mount();
  act(() => session.switchWorkspace(B, "w2"));
  await waitFor(() => expect(session.me?.user?.name).toBe("From B"));
  await act(async () => answerA(null));
  expect(session.me?.user?.name).toBe("From B");
  expect(store.snapshot().active).toEqual({ server: B, workspaceId: "w2" });
});

it("completes a sign-up into onboarding and stores the account", async () => {
  store.setPendingServer(A);
  mount();
  act(() => {
    expect(session.completeSignIn(A, "tok-new", me(null, "Ada"), "signup")).toBe(true);
  });
  expect(store.snapshot()).toMatchObject({
    accounts: [{ server: A, token: "tok-new", userId: "u1", name: "Ada" }],
    active: { server: A, workspaceId: null },
    pendingServer: null,
  });
  expect(session.onboarding).toEqual({ from: "start" });
  expect(session.status).toBe("ready");
  expect(fake.requests.filter((r) => r.url.endsWith("/api/me"))).toHaveLength(0);
  act(() => {
    expect(
      session.completeSignIn(B, "t", { workspaces: [], workspace: null, member: null }, "login"),
    ).toBe(false);
  });
  expect(store.find(B)).toBeUndefined();
  await settle();
});

it("signs out even when the server can't be reached", async () => {
  store.signedIn(account(A), "w1");
  store.signedIn(account(B), "w2");
  fake.routes[`GET ${B}/api/me`] = { json: me("w2") };
  fake.routes["GET /api/workspaces"] = { json: [] };
  fake.routes[`POST ${B}/api/auth/logout`] = "network-error";
  fake.routes[`GET ${A}/api/me`] = { json: me("w1") };
  mount();
  await waitFor(() => expect(session.status).toBe("ready"));
  await act(() => session.signOut());
  expect(store.snapshot().accounts.map((a) => a.server)).toEqual([A]);
  // The first remaining account opens; its own default workspace follows from me.
  await waitFor(() => expect(store.snapshot().active).toEqual({ server: A, workspaceId: "w1" }));
  expect(session.me?.workspace?.id).toBe("w1");
});

it("setMe takes the user's name into the account and follows the workspace", async () => {
  store.signedIn(account(A), "w1");
  fake.routes[`GET ${A}/api/me`] = { json: me("w1") };
  fake.routes[`GET ${A}/api/workspaces`] = { json: [] };
  mount();
  await waitFor(() => expect(session.status).toBe("ready"));
  act(() => session.setMe(me("w3", "Mira O.")));
  expect(store.find(A)?.name).toBe("Mira O.");
  expect(store.snapshot().active).toEqual({ server: A, workspaceId: "w3" });
  expect(session.me?.workspace?.id).toBe("w3");
  await settle();
});

describe("the directory", () => {
  it("refreshes at once and every 60 s, caching each server's list", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    storage.set(
      DIRECTORY_KEY,
      JSON.stringify({
        [B]: { workspaces: [{ id: "old", name: "Old" }], lastSeenAt: "2025-01-01T00:00:00.000Z" },
      }),
    );
    store.signedIn(account(A), "w1");
    store.signedIn(account(B), "w2");
    fake.routes[`GET ${B}/api/me`] = { json: me("w2") };
    fake.routes[`GET ${A}/api/workspaces`] = { json: [{ id: "w1", name: "W1" }] };
    fake.routes[`GET ${B}/api/workspaces`] = "network-error";
    mount();
    expect(session.directory.map((d) => d.workspaces.map((w) => w.id))).toEqual([[], ["old"]]);
    await waitFor(() => expect(session.directory[0]?.reachable).toBe(true));
    expect(session.directory[1]).toMatchObject({ reachable: false, workspaces: [{ id: "old" }] });
    const count = () => fake.requests.filter((r) => r.url === `${A}/api/workspaces`).length;
    const before = count();
    // Workspace lists are asked for without a workspace id.
    expect(
      fake.requests.find((r) => r.url === `${A}/api/workspaces`)?.headers["x-workspace-id"],
    ).toBeUndefined();
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(count()).toBe(before);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(count()).toBe(before + 1);
    expect(JSON.parse(storage.get(DIRECTORY_KEY)!)[A].workspaces).toEqual([
      { id: "w1", name: "W1" },
    ]);
  });

  it("forgetting a server drops its account, entry and cache", async () => {
    store.signedIn(account(A), "w1");
    store.signedIn(account(B), "w2");
    fake.routes["GET /api/workspaces"] = { json: [{ id: "x", name: "X" }] };
    fake.routes["GET /api/me"] = { json: me("w2") };
    mount();
    await waitFor(() => expect(session.directory.every((d) => d.reachable)).toBe(true));
    act(() => session.forgetServer(A));
    expect(session.directory.map((d) => d.account.server)).toEqual([B]);
    expect(Object.keys(JSON.parse(storage.get(DIRECTORY_KEY)!))).toEqual([B]);
    await settle();
  });
});
