import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setStorageForTests } from "../lib/prefs/storage";
import { memoryStorage } from "../lib/prefs/testing";
import { cardState, gatewayUpdateNote, startThisComputer } from "./start";
import { readBinding } from "./thisComputer";
import { unsupportedStatus } from "./status";

const TOKEN = "pc_abcdefghijklmnopqrstuv";

describe("startThisComputer", () => {
  beforeEach(() => {
    const data = new Map<string, string>();
    setStorageForTests(memoryStorage(data));
  });
  afterEach(() => setStorageForTests(null));

  const api = () => ({
    addGateway: vi.fn(async () => ({ gateway: { id: "new", name: "N" }, token: TOKEN }) as never),
    newGatewayToken: vi.fn(
      async () => ({ gateway: { id: "old", name: "O" }, token: TOKEN }) as never,
    ),
    removeGateway: vi.fn(async () => Promise.reject(new Error("gone")) as never),
  });
  const where = { server: "https://s.example/", workspaceId: "w1" };

  it("creates a computer, connects and binds it", async () => {
    const a = api();
    const connect = vi.fn(async () => ({ ...unsupportedStatus(), supported: true }));
    const out = await startThisComputer(a, { connect }, where, null, "Ada's PC");
    expect(a.addGateway).toHaveBeenCalledWith({ name: "Ada's PC", kind: "computer" });
    expect(connect).toHaveBeenCalledWith("https://s.example/", TOKEN);
    expect(out.gateway.id).toBe("new");
    expect(readBinding("https://s.example", "w1")).toEqual({
      gatewayId: "new",
      tokenSuffix: "qrstuv",
    });
  });

  it("removes only a computer it created when connecting fails, and rethrows", async () => {
    const fail = vi.fn(async () => Promise.reject(new Error("no gateway")));
    const fresh = api();
    await expect(startThisComputer(fresh, { connect: fail }, where, null, "x")).rejects.toThrow(
      "no gateway",
    );
    expect(fresh.removeGateway).toHaveBeenCalledWith("new");
    const again = api();
    await expect(
      startThisComputer(again, { connect: fail }, where, { id: "old" }, "x"),
    ).rejects.toThrow();
    expect(again.newGatewayToken).toHaveBeenCalledWith("old");
    expect(again.removeGateway).not.toHaveBeenCalled();
    expect(readBinding("https://s.example", "w1")).toBeNull();
  });
});

describe("cardState", () => {
  it.each([
    [{ online: true, startedAt: null, now: 0, serviceRuns: false, gatewayRuns: false }, "online"],
    [
      { online: false, startedAt: 0, now: 29_999, serviceRuns: true, gatewayRuns: true },
      "starting",
    ],
    [
      { online: false, startedAt: 0, now: 30_000, serviceRuns: true, gatewayRuns: false },
      "not-responding",
    ],
    [
      { online: false, startedAt: null, now: 0, serviceRuns: false, gatewayRuns: true },
      "not-responding",
    ],
    [
      { online: false, startedAt: null, now: 0, serviceRuns: false, gatewayRuns: false },
      "not-running",
    ],
  ])("%j -> %s", (input, state) => {
    expect(cardState(input)).toBe(state);
  });
});

describe("gatewayUpdateNote", () => {
  const v = { gateway: "1.0.0", server: "1.2.0", workspace: "Acme" };
  it.each([
    ["binary", "pellmora-gateway update"],
    ["npm", "npm install -g pellmora-gateway@latest"],
    ["container", "docker compose pull && docker compose up -d"],
    [undefined, "npx pellmora-gateway@latest service install"],
    ["bundled", null],
  ])("an older gateway installed as %s", (install, command) => {
    expect(gatewayUpdateNote("older", v, install)?.command).toBe(command);
  });
  it("asks to update the server when the gateway is newer", () => {
    expect(gatewayUpdateNote("newer", v, "npm")?.text).toBe(
      "Its gateway (1.0.0) is newer than Acme's server (1.2.0). Update the server to match.",
    );
    expect(gatewayUpdateNote("same", v, "npm")).toBeNull();
  });
});
