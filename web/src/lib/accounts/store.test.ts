import { ACCOUNTS_KEY, createAccountsStore, LEGACY_SERVER_KEY, type Account } from "./store";
import { localStore, memoryStore } from "./storage";

const account = (server: string, name = "Mira"): Account => ({
  server,
  token: `tok-${server}`,
  userId: `u-${server}`,
  name,
  email: "mira@example.com",
});
const A = "https://a.example.com";
const B = "https://b.example.com";
const C = "http://localhost:8080";

describe("loading", () => {
  it("uses the stored record as it stands", () => {
    const record = {
      accounts: [account(A)],
      active: { server: A, workspaceId: "w1" },
      pendingServer: null,
    };
    const store = createAccountsStore(
      memoryStore({ [ACCOUNTS_KEY]: JSON.stringify(record), [LEGACY_SERVER_KEY]: B }),
    );
    expect(store.snapshot()).toEqual(record);
  });

  it.each([
    ["team.example.com/", "https://team.example.com"],
    ["localhost:8080", "https://localhost:8080"],
    ["http://localhost:8080/", "http://localhost:8080"],
    ["http://plain.example.com", null],
    ["", null],
  ])("reads the old single-server key %j once as the pending server", (legacy, pending) => {
    const storage = memoryStore({ [LEGACY_SERVER_KEY]: legacy });
    const store = createAccountsStore(storage);
    expect(store.snapshot()).toEqual({ accounts: [], active: null, pendingServer: pending });
    // The old key is read once: from now on the new record answers.
    storage.set(LEGACY_SERVER_KEY, "other.example.com");
    expect(createAccountsStore(storage).snapshot().pendingServer).toBe(pending);
  });

  it("starts empty when nothing is stored or storage can't be read", () => {
    expect(createAccountsStore(memoryStore()).snapshot()).toEqual({
      accounts: [],
      active: null,
      pendingServer: null,
    });
    const broken = {
      get: () => {
        throw new Error("denied");
      },
      set: () => {
        throw new Error("denied");
      },
      remove: () => {},
    };
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(broken.get);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(broken.set);
    const store = createAccountsStore(localStore);
    store.signedIn(account(A), null);
    expect(store.snapshot().accounts).toHaveLength(1);
    vi.restoreAllMocks();
  });
});

describe("changes", () => {
  it("replaces a server's sign-in at the end, makes it active and writes the whole record", () => {
    const storage = memoryStore();
    const store = createAccountsStore(storage);
    const seen = vi.fn();
    store.subscribe(seen);
    store.setPendingServer(B);
    store.signedIn(account(A, "Old"), null);
    store.signedIn(account(B), "wb");
    store.signedIn(account(A, "New"), "wa");
    expect(store.snapshot().accounts.map((a) => [a.server, a.name])).toEqual([
      [B, "Mira"],
      [A, "New"],
    ]);
    expect(store.snapshot().active).toEqual({ server: A, workspaceId: "wa" });
    expect(store.snapshot().pendingServer).toBeNull();
    expect(JSON.parse(storage.data.get(ACCOUNTS_KEY)!)).toEqual(store.snapshot());
    expect(seen).toHaveBeenCalledTimes(4);
    store.updateAccount(B, { name: "Mira O." });
    expect(store.find(B)?.name).toBe("Mira O.");
  });

  it("removing the active account opens the first remaining one with no workspace", () => {
    const store = createAccountsStore(memoryStore());
    store.signedIn(account(A), "wa");
    store.signedIn(account(B), "wb");
    store.signedIn(account(C), "wc");
    store.setActive(B, "wb");
    store.remove(B);
    expect(store.snapshot()).toMatchObject({
      active: { server: A, workspaceId: null },
      pendingServer: null,
    });
    expect(store.snapshot().accounts.map((a) => a.server)).toEqual([A, C]);
  });

  it("removing another account keeps the active one", () => {
    const store = createAccountsStore(memoryStore());
    store.signedIn(account(A), "wa");
    store.signedIn(account(B), "wb");
    store.remove(A);
    expect(store.snapshot()).toMatchObject({
      active: { server: B, workspaceId: "wb" },
      pendingServer: null,
    });
  });

  it("removing the last account brings back the sign-in for that server, once", () => {
    const store = createAccountsStore(memoryStore());
    store.signedIn(account(A), "wa");
    store.remove(A);
    expect(store.snapshot()).toEqual({ accounts: [], active: null, pendingServer: A });
    const seen = vi.fn();
    store.subscribe(seen);
    store.remove(A);
    expect(seen).not.toHaveBeenCalled();
  });
});
