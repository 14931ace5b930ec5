// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { askConnected, checkKey, clearConnected, connectedAnswer, type CheckSource } from "./check";

afterEach(() => clearConnected());

function source(signIn: boolean, signedInAt: string | null) {
  return {
    settings: vi.fn(async () => ({ signIn })),
    links: vi.fn(async () => [
      { memberId: "m-other", signedInAt: "2026-01-01T00:00:00Z" },
      { memberId: "m-me", signedInAt },
    ]),
  } satisfies CheckSource;
}

const KEY = checkKey("https://a.example", "w1", "m-me");

describe("the connected-check", () => {
  it.each([
    ["signing in off", false, "2026-01-01T00:00:00Z", null],
    ["signed in", true, "2026-01-01T00:00:00Z", true],
    ["linked but never signed in", true, null, false],
  ])("%s → %s", async (_name, signIn, signedInAt, answer) => {
    await expect(askConnected(KEY, "m-me", source(signIn, signedInAt))).resolves.toBe(answer);
    expect(connectedAnswer(KEY)).toBe(answer);
  });

  it("asks once per server, workspace and member, callers at once sharing the request", async () => {
    const src = source(true, null);
    await Promise.all([askConnected(KEY, "m-me", src), askConnected(KEY, "m-me", src)]);
    await askConnected(KEY, "m-me", src);
    expect(src.settings).toHaveBeenCalledTimes(1);
    expect(src.links).toHaveBeenCalledTimes(1);

    const elsewhere = checkKey("https://b.example", "w1", "m-me");
    await askConnected(elsewhere, "m-me", src);
    await askConnected(checkKey("https://a.example", "w2", "m-me"), "m-me", src);
    expect(src.links).toHaveBeenCalledTimes(3);
  });

  it("works the answer out again once connecting or disconnecting clears it", async () => {
    await askConnected(KEY, "m-me", source(true, null));
    const other = checkKey("https://a.example", "w1", "m-2");
    await askConnected(other, "m-2", source(true, null));
    clearConnected(KEY);
    expect(connectedAnswer(KEY)).toBeUndefined();
    expect(connectedAnswer(other)).toBe(false);
    await expect(askConnected(KEY, "m-me", source(true, "2026-02-02T00:00:00Z"))).resolves.toBe(
      true,
    );
  });

  it("keeps no answer from a request a clear overtook, nor from a failed one", async () => {
    let finish!: () => void;
    const slow: CheckSource = {
      settings: () => new Promise((res) => (finish = () => res({ signIn: true }))),
      links: async () => [],
    };
    const old = askConnected(KEY, "m-me", slow);
    clearConnected(KEY);
    finish();
    await old;
    expect(connectedAnswer(KEY)).toBeUndefined();

    const failing: CheckSource = {
      settings: async () => Promise.reject(new Error("offline")),
      links: async () => [],
    };
    await expect(askConnected(KEY, "m-me", failing)).resolves.toBeNull();
    expect(connectedAnswer(KEY)).toBeUndefined();
  });
});
