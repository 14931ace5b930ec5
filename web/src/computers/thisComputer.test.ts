import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setStorageForTests, type KeyValueStore } from "../lib/prefs/storage";
import type { GatewayConnection } from "./status";
import {
  bindingKey,
  findThisComputer,
  machineWord,
  proposeComputerName,
  readBinding,
  readWslComputers,
  writeBinding,
  wslComputersKey,
  type GatewayLike,
} from "./thisComputer";

function memoryStore(): KeyValueStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
    removeItem: (k) => void data.delete(k),
  };
}

const conn = (over: Partial<GatewayConnection>): GatewayConnection => ({
  server: "https://s.example",
  gatewayId: null,
  gatewayName: null,
  workspaceName: null,
  connected: true,
  token: null,
  lastError: null,
  ...over,
});

const gw = (id: string, owner: string, hostname?: string, wsl = false): GatewayLike => ({
  id,
  name: id,
  ownerMemberId: owner,
  info: { hostname, inWsl: wsl ? { distro: "Ubuntu" } : undefined },
});

describe("the this-computer binding", () => {
  let store: ReturnType<typeof memoryStore>;
  beforeEach(() => {
    store = memoryStore();
    setStorageForTests(store);
  });
  afterEach(() => setStorageForTests(null));

  it("stores the gateway and the token's last six characters under the server without slash", () => {
    writeBinding("https://s.example/", "w1", "g1", "pc_abcdefghijklmnopqrstuvwxyz");
    expect(bindingKey("https://s.example/", "w1")).toBe("pellmora.thisMac.v1:https://s.example|w1");
    expect(JSON.parse(store.data.get("pellmora.thisMac.v1:https://s.example|w1")!)).toEqual({
      gatewayId: "g1",
      tokenSuffix: "uvwxyz",
    });
    expect(readBinding("https://s.example", "w1")).toEqual({
      gatewayId: "g1",
      tokenSuffix: "uvwxyz",
    });
  });

  it("reads a damaged binding as none", () => {
    store.data.set(bindingKey("https://s.example", "w1"), "{not json");
    expect(readBinding("https://s.example", "w1")).toBeNull();
  });

  it("drops WSL computers with a bad distro or keep-alive", () => {
    store.data.set(
      wslComputersKey("https://s.example", "w1"),
      JSON.stringify({
        a: { distro: "Ubuntu", keepAlive: "systemd" },
        b: { distro: "x;rm", keepAlive: "systemd" },
        c: { distro: "Debian", keepAlive: "cron" },
        d: { distro: "Debian", keepAlive: "windows-task" },
      }),
    );
    expect(readWslComputers("https://s.example", "w1")).toEqual({
      a: { distro: "Ubuntu", keepAlive: "systemd" },
      d: { distro: "Debian", keepAlive: "windows-task" },
    });
  });
});

describe("findThisComputer", () => {
  const base = {
    userId: "me",
    server: "HTTPS://S.example/",
    hostname: "Desk-1.local",
    binding: null,
  };

  it("prefers the gateway a local connection to this server names", () => {
    const match = findThisComputer({
      ...base,
      gateways: [gw("g1", "me", "desk-1"), gw("g2", "me")],
      connections: [
        conn({ server: "https://other.example", gatewayId: "g1" }),
        conn({ gatewayId: "g2" }),
      ],
    });
    expect(match.gateway?.id).toBe("g2");
    expect(match.connection?.gatewayId).toBe("g2");
  });

  it("falls back to the binding, then the host name of a non-WSL computer of mine", () => {
    const gateways = [gw("w", "me", "DESK-1", true), gw("h", "me", "desk-1.LOCAL"), gw("b", "you")];
    expect(
      findThisComputer({
        ...base,
        gateways,
        connections: [],
        binding: { gatewayId: "b", tokenSuffix: "" },
      }).gateway?.id,
    ).toBe("b");
    expect(findThisComputer({ ...base, gateways, connections: [] }).gateway?.id).toBe("h");
    expect(
      findThisComputer({ ...base, hostname: null, gateways, connections: [] }).gateway,
    ).toBeNull();
  });

  it("finds the connection by token suffix, or the single unnamed one without a binding", () => {
    const first = conn({ token: "pc_aaaaaa111111" });
    const connections = [first, conn({ token: "pc_aaaaaa222222" })];
    expect(
      findThisComputer({
        ...base,
        gateways: [],
        connections,
        binding: { gatewayId: "x", tokenSuffix: "222222" },
      }).connection?.token,
    ).toBe("pc_aaaaaa222222");
    expect(findThisComputer({ ...base, gateways: [], connections }).connection).toBeNull();
    expect(
      findThisComputer({ ...base, gateways: [], connections: [first] }).connection?.token,
    ).toBe("pc_aaaaaa111111");
    expect(
      findThisComputer({
        ...base,
        gateways: [],
        connections: [first],
        binding: { gatewayId: "x", tokenSuffix: "zzzzzz" },
      }).connection,
    ).toBeNull();
  });
});

describe("naming this computer", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "PC"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "Mac"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "computer"],
  ])("%s is a %s", (ua, word) => {
    expect(machineWord(ua)).toBe(word);
  });

  it("uses the cleaned host name when the plain name is taken, then (app)", () => {
    expect(proposeComputerName("Ada", "PC", "ada-box", [])).toBe("Ada's PC");
    expect(proposeComputerName("Ada", "PC", "ada--work__box.LOCAL", ["Ada's PC"])).toBe(
      "ada work box",
    );
    expect(proposeComputerName("Ada", "PC", "ada-box", ["Ada's PC", "ada box"])).toBe(
      "Ada's PC (app)",
    );
    expect(proposeComputerName("Ada", "Mac", "--", ["Ada's Mac"])).toBe("Ada's Mac (app)");
    expect(proposeComputerName("Ada", "Mac", "x".repeat(80), ["Ada's Mac"])).toHaveLength(60);
  });
});
