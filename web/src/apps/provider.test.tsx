import { render, renderHook, screen, waitFor } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { AppsProvider, useApps, type AppsValue } from "./provider";
import { makeApp } from "./testing";

const live = vi.hoisted(() => ({ apps: true, ready: true }));
const calls = vi.hoisted(() => [] as unknown[][]);
vi.mock("../lib/live", async (original) => ({
  ...(await original<typeof import("../lib/live")>()),
  useLiveWorkspace: () => ({
    api: {
      call: async (...args: unknown[]) => {
        calls.push(args);
        return args[1] === "/api/apps" ? [makeApp({ id: "a1" })] : { id: "got" };
      },
    },
  }),
  useLive: <T,>(select: (s: unknown) => T) =>
    select({
      ready: live.ready,
      workspace: { capabilities: { features: live.apps ? ["apps"] : [] } },
    }),
  useLiveEvents: () => {},
}));

function Probe({ seen }: { seen: (v: AppsValue) => void }) {
  const value = useApps();
  seen(value);
  return <p>{value.loaded ? `${value.apps.length} apps` : "loading"}</p>;
}

describe("the apps provider", () => {
  // The client and the list rules are chunks of their own; fetched once here so a busy
  // machine doesn't outwait the queries.
  beforeAll(async () => {
    await Promise.all([import("./client"), import("./list")]);
  });

  beforeEach(() => {
    calls.length = 0;
  });

  it("needs a provider above", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useApps())).toThrow("useApps outside AppsProvider");
  });

  it("loads the list with the feature, and its client answers through the handle", async () => {
    live.apps = true;
    let value: AppsValue | null = null;
    render(
      <AppsProvider>
        <Probe seen={(v) => (value = v)} />
      </AppsProvider>,
    );
    expect(await screen.findByText("1 apps")).toBeInTheDocument();
    expect(value!.app("a1")?.id).toBe("a1");
    expect((value!.api as unknown as { then?: unknown }).then).toBeUndefined();
    expect(value!.api.get).toBe(value!.api.get);
    await expect(value!.api.get("x/1")).resolves.toEqual({ id: "got" });
    expect(calls.at(-1)).toEqual(["GET", "/api/apps/x%2F1"]);
  });

  it("is empty and loaded without the feature, asking nothing", async () => {
    live.apps = false;
    render(
      <AppsProvider>
        <Probe seen={() => {}} />
      </AppsProvider>,
    );
    expect(screen.getByText("0 apps")).toBeInTheDocument();
    await waitFor(() => expect(calls).toEqual([]));
  });
});
