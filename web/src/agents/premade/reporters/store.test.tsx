import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../../lib/live/testing";
import { useWorkspace } from "../../../lib/live";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { reporterOf } from "./client";
import { createReportersStore, useReporters } from "./store";

const entry = (agentId: string, enabled = true) => ({ agentId, enabled, canAsk: true });

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("the reporters store", () => {
  it("fetches once per set of agents, and again on reload", async () => {
    const call = vi.fn().mockResolvedValue([entry("a-1")]);
    const store = createReportersStore({ call } as never);
    store.need("a-1 a-2");
    store.need("a-1 a-2");
    await act(async () => {});
    expect(call).toHaveBeenCalledTimes(1);
    expect(call).toHaveBeenCalledWith("GET", "/api/status-reporters");
    expect(store.getSnapshot().map((r) => r.agentId)).toEqual(["a-1"]);

    store.need("a-1");
    store.reload();
    await act(async () => {});
    expect(call).toHaveBeenCalledTimes(3);
  });

  it("counts a failure as no reporters", async () => {
    const call = vi
      .fn()
      .mockResolvedValueOnce([entry("a-1")])
      .mockRejectedValueOnce(new Error("x"));
    const store = createReportersStore({ call } as never);
    const seen = vi.fn();
    store.subscribe(seen);
    store.need("a-1");
    await act(async () => {});
    store.reload();
    await act(async () => {});
    expect(store.getSnapshot()).toEqual([]);
    expect(seen).toHaveBeenCalledTimes(2);
  });

  it("keeps the latest answer when an older one arrives late", async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    const call = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const store = createReportersStore({ call } as never);
    store.need("a-1");
    store.reload();
    second.resolve([entry("a-new", false)]);
    await act(async () => {});
    first.resolve([entry("a-old")]);
    await act(async () => {});
    expect(store.getSnapshot().map((r) => [r.agentId, r.enabled])).toEqual([["a-new", false]]);
  });

  it("reads a sparse record with safe defaults", () => {
    expect(
      reporterOf({
        agentId: "a-1",
        projects: [{ id: "p", name: "api" }],
        snapshots: [{ projectId: "p" }],
      }),
    ).toMatchObject({
      enabled: true,
      canAsk: false,
      askers: "people",
      askerMembers: [],
      refreshMinutes: 60,
      gatewayReady: true,
      alwaysOn: null,
      projects: [{ id: "p", name: "api", path: "", notes: [], exclude: [] }],
      snapshots: [{ projectId: "p", snapshot: null, error: null }],
    });
  });
});

describe("useReporters", () => {
  let harness: Harness;
  afterEach(() => harness.fetch.restore());

  function Probe({ label }: { label: string }) {
    const reporters = useReporters();
    const ws = useWorkspace();
    const off = reporters.get("a-rep")?.enabled === false;
    return (
      <div>
        <p>
          {label}: {reporters.list.length} · {off ? "Switched off" : "On"}
        </p>
        <button
          onClick={() =>
            ws.upsertMember(member({ id: "a-new", kind: "agent", displayName: "New" }))
          }
        >
          add agent
        </button>
        <button
          onClick={() =>
            ws.upsertMember(member({ id: "a-rep", kind: "agent", displayName: "Renamed" }))
          }
        >
          rename
        </button>
        <button onClick={reporters.reload}>reload</button>
      </div>
    );
  }

  it("shares one list, fetched again when the agents change or on reload", async () => {
    harness = settingsHarness({
      members: [member({ id: "a-rep", kind: "agent", displayName: "Status" })],
    });
    const answers = [
      [entry("a-rep", false)],
      [entry("a-rep", true)],
      [entry("a-rep"), entry("a-new")],
    ];
    let asked = 0;
    harness.fetch.routes["GET /api/status-reporters"] = () => ({ json: answers[asked++] });
    render(
      <>
        <Probe label="switcher" />
        <Probe label="page" />
      </>,
      { wrapper: harness.Wrapper },
    );
    expect(await screen.findByText("switcher: 1 · Switched off")).toBeInTheDocument();
    expect(screen.getByText("page: 1 · Switched off")).toBeInTheDocument();
    // Members arriving with the same agents don't count as a change.
    await act(async () => {});
    expect(asked).toBe(1);

    await userEvent.click(screen.getAllByRole("button", { name: "rename" })[0]!);
    await act(async () => {});
    expect(asked).toBe(1);

    await userEvent.click(screen.getAllByRole("button", { name: "reload" })[0]!);
    expect(await screen.findByText("page: 1 · On")).toBeInTheDocument();

    await userEvent.click(screen.getAllByRole("button", { name: "add agent" })[0]!);
    expect(await screen.findByText("switcher: 2 · On")).toBeInTheDocument();
    expect(asked).toBe(3);
  });
});
