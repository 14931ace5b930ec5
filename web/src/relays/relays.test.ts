// @vitest-environment node
import { clearRelayCache, dmRelays, relayList } from ".";

afterEach(clearRelayCache);

const withFeature = { id: "w-1", name: "Atlas", capabilities: { features: ["relay-dms"] } };

function fakeApi(answers: (unknown[] | Error)[]) {
  let calls = 0;
  return {
    server: "https://team.example.com",
    workspaceId: "w-1",
    get calls() {
      return calls;
    },
    relays: <T>() => {
      const next = answers[Math.min(calls++, answers.length - 1)]!;
      return (next instanceof Error ? Promise.reject(next) : Promise.resolve(next)) as Promise<T>;
    },
  };
}

describe("relays you can message", () => {
  it("are read only with the feature, keep those that take messages, and are held a minute", async () => {
    const api = fakeApi([
      [
        { id: "a", name: "A", takesDms: true },
        { id: "b", name: "B", takesDms: false },
        { id: "c", name: "C" },
      ],
    ]);
    expect(
      await dmRelays(api, { id: "w-1", name: "Atlas", capabilities: { features: [] } }),
    ).toEqual([]);
    expect(api.calls).toBe(0);
    expect((await dmRelays(api, withFeature)).map((r) => r.id)).toEqual(["a"]);
    clearRelayCache();
    let now = 1_000_000;
    await relayList(api, withFeature, () => now);
    expect(api.calls).toBe(2);
    now += 59_999;
    await relayList(api, withFeature, () => now);
    expect(api.calls).toBe(2);
    now += 1;
    await relayList(api, withFeature, () => now);
    expect(api.calls).toBe(3);
  });

  it("answers an empty list when the read fails, and asks again next time", async () => {
    const api = fakeApi([new Error("offline"), [{ id: "a", name: "A", takesDms: true }]]);
    expect(await dmRelays(api, withFeature)).toEqual([]);
    expect((await dmRelays(api, withFeature)).map((r) => r.id)).toEqual(["a"]);
  });
});
