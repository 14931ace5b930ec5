import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { ApiError } from "../../lib/api/errors";
import type { LiveEvent } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import type { App, AppTarget } from "../types";
import { AppPage } from "./AppPage";
import { QUIET_RELOAD_MS } from "./useAppDetail";
import { appOf, releasedApp } from "./testing";

const live = vi.hoisted(() => ({ workspace: {} as unknown, apps: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("../provider", () => ({ useApps: () => live.apps }));
vi.mock("../data/DataTab", () => ({
  DataTab: ({ record }: { record?: { entity: string; id: string } | null }) => (
    <p>Data of {record ? `${record.entity}/${record.id}` : "nothing"}</p>
  ),
}));

function fakeWorkspace() {
  const members = new Map(
    [
      member({ id: "m1", displayName: "Mira Okafor" }),
      member({ id: "m-agent", kind: "agent", displayName: "Scout", handle: "scout" }),
    ].map((m) => [m.id, m]),
  );
  const conversations = new Map([
    ["r1", { id: "r1", kind: "room", name: "launch" }],
    ["d1", { id: "d1", kind: "agent", purpose: "agent_chat" }],
  ]);
  const listeners = new Set<(e: LiveEvent) => void>();
  const value = {
    account: { server: "http://server.test" },
    me: members.get("m1"),
    state: { workspace: { id: "w1", name: "Atlas" }, conversations },
    member: (id: string) => members.get(id),
    displayName: (id: string) => members.get(id)?.displayName ?? "",
    conversationTitle: () => "A chat",
    agents: [],
    onAppEvent: (l: (e: LiveEvent) => void) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
  const emit = (event: LiveEvent) => act(() => listeners.forEach((l) => l(event)));
  return { value, emit };
}

function fakeApi(app: App) {
  return {
    get: vi.fn(async () => app),
    launch: vi.fn(async () => ({ url: "http://server.test/api/app-frames/l1", env: "live" })),
    token: vi.fn(async () => ({ token: "t", expiresAt: "x" })),
    pin: vi.fn(async () => ({})),
    restore: vi.fn(async () => ({ ...app, archivedAt: null })),
    decide: vi.fn(async () => ({})),
    publish: vi.fn(async () => app),
  };
}

let ws: ReturnType<typeof fakeWorkspace>;
let api: ReturnType<typeof fakeApi>;
let refresh: ReturnType<typeof vi.fn>;

function setup(
  app: App,
  target: Partial<AppTarget> = {},
  place: "main" | "panel" = "main",
  plan?: (api: ReturnType<typeof fakeApi>) => void,
) {
  ws = fakeWorkspace();
  api = fakeApi(app);
  plan?.(api);
  refresh = vi.fn();
  live.workspace = ws.value;
  live.apps = { api, refresh, put: vi.fn(), setActive: vi.fn(), app: () => undefined };
  const onBack = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <ToastProvider>
      <AppPage
        target={{ appId: app.id, ...target }}
        place={place}
        onBack={onBack}
        onClose={onClose}
      />
    </ToastProvider>,
  );
  return { ...view, onBack, onClose };
}

const flush = () => act(async () => {});

afterEach(() => vi.useRealTimers());

describe("the way back", () => {
  it.each([
    [{ from: { roomId: "r1" } }, "Back to the apps in #launch"],
    [{ from: { roomId: "d1" } }, "Back to the apps in a private chat"],
    [{ from: { roomId: "gone" } }, "Back to the apps in a private conversation"],
    [{}, "Back to all apps"],
  ])("%j reads %s", async (target, label) => {
    setup(releasedApp(), target);
    await flush();
    expect(screen.getByRole("button", { name: `← ${label}` })).toBeTruthy();
  });

  it("goes back on Escape, but not from a field or while a dialog is open", async () => {
    const { onBack } = setup(releasedApp());
    await flush();
    const field = document.createElement("input");
    document.body.append(field);
    fireEvent.keyDown(field, { key: "Escape" });
    expect(onBack).not.toHaveBeenCalled();
    const dialog = document.createElement("div");
    dialog.setAttribute("aria-modal", "true");
    document.body.append(dialog);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onBack).not.toHaveBeenCalled();
    dialog.remove();
    field.remove();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});

describe("the header", () => {
  it("shows where it lives, the workspace chip, the release and an agent creator's handle", async () => {
    setup(releasedApp({ visibility: "workspace", createdBy: "m-agent" }));
    await flush();
    const header = within(screen.getByRole("banner"));
    expect(header.getByText("#launch")).toBeTruthy();
    expect(header.getByText("Workspace")).toBeTruthy();
    expect(header.getByText("v2")).toBeTruthy();
    expect(header.getByText("by @scout")).toBeTruthy();
  });

  it("pins and unpins with their toasts", async () => {
    setup(releasedApp());
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Pin to the sidebar" }));
    await flush();
    expect(api.pin).toHaveBeenCalledWith("a1", true);
    expect(screen.getByText("Pinned to your sidebar")).toBeTruthy();
    expect(refresh).toHaveBeenCalled();
  });

  it("marks the Versions tab while a request waits and hides Data for an app without data", async () => {
    setup(releasedApp());
    await flush();
    const tabs = screen.getAllByRole("tab").map((t) => t.textContent);
    expect(tabs).toEqual(["App", "Versions", "Settings"]);
    expect(screen.getByLabelText("A version waits to be published")).toBeTruthy();
  });

  it("shows only the app in the panel, with its own actions", async () => {
    setup(releasedApp(), {}, "panel");
    await flush();
    expect(screen.queryByRole("tablist")).toBeNull();
    expect(screen.getByRole("button", { name: "Open in the main pane" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Pop out/ })).toBeNull();
  });
});

describe("staying current", () => {
  it("reloads once after 200 ms of quiet on app.changed", async () => {
    setup(releasedApp());
    await flush();
    vi.useFakeTimers();
    const gets = api.get.mock.calls.length;
    ws.emit({ type: "app.changed", appId: "a1" });
    act(() => vi.advanceTimersByTime(QUIET_RELOAD_MS - 50));
    ws.emit({ type: "app.changed", appId: "a1" });
    ws.emit({ type: "app.changed", appId: "other" });
    act(() => vi.advanceTimersByTime(QUIET_RELOAD_MS - 1));
    expect(api.get.mock.calls.length).toBe(gets);
    act(() => vi.advanceTimersByTime(1));
    expect(api.get.mock.calls.length).toBe(gets + 1);
  });

  it("says the app went on app.removed, with a way to all apps", async () => {
    setup(releasedApp());
    await flush();
    ws.emit({ type: "app.removed", appId: "a1" });
    expect(screen.getByText("You can't see this app any more.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "All apps" })).toBeTruthy();
  });

  it("says the same, with Close in the panel, when the app can't be fetched any more", async () => {
    setup(releasedApp(), {}, "panel");
    await flush();
    api.get.mockRejectedValueOnce(new ApiError("Not found", 404));
    vi.useFakeTimers();
    ws.emit({ type: "app.changed", appId: "a1" });
    act(() => vi.advanceTimersByTime(QUIET_RELOAD_MS));
    vi.useRealTimers();
    await flush();
    expect(screen.getByText("You can't see this app any more.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close" })).toBeTruthy();
  });

  it("relaunches the frame when a new release goes live while live shows", async () => {
    const app = releasedApp({ pendingRequestId: null });
    setup(app);
    await flush();
    expect(api.launch).toHaveBeenCalledTimes(1);
    api.get.mockResolvedValueOnce({ ...app, live: { number: 3, versionId: "v3" } });
    vi.useFakeTimers();
    ws.emit({ type: "app.changed", appId: "a1" });
    act(() => vi.advanceTimersByTime(QUIET_RELOAD_MS));
    vi.useRealTimers();
    await flush();
    expect(api.launch).toHaveBeenCalledTimes(2);
    expect(api.launch).toHaveBeenLastCalledWith("a1", { draft: false, versionId: null });
  });
});

describe("the banner's actions", () => {
  it("previews the waiting release, then publishes it and goes back to live", async () => {
    setup(releasedApp());
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Preview it" }));
    await flush();
    expect(api.launch).toHaveBeenLastCalledWith("a1", { draft: false, versionId: "v3" });
    expect(screen.getByText("Waiting to be published")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Publish" }));
    await flush();
    expect(api.decide).toHaveBeenCalledWith("pr1", "publish");
    expect(api.launch).toHaveBeenLastCalledWith("a1", { draft: false, versionId: null });
  });

  it("opens no frame for an archived app, and restores it for a manager", async () => {
    setup(appOf({ archivedAt: "2026-03-03T00:00:00Z" }));
    await flush();
    expect(api.launch).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    await flush();
    expect(api.restore).toHaveBeenCalledWith("a1");
    expect(screen.getByText("Restored")).toBeTruthy();
  });

  it("toasts a failure and leaves the view as it was", async () => {
    setup(releasedApp());
    await flush();
    api.decide.mockRejectedValueOnce(new Error("The request was already decided."));
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    await flush();
    expect(screen.getByText("The request was already decided.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Preview it" })).toBeTruthy();
  });
});

describe("the launch", () => {
  it("shows a failed launch with Try again, which launches anew", async () => {
    setup(releasedApp({ pendingRequestId: null }), {}, "main", (a) =>
      a.launch.mockRejectedValueOnce(new Error("The server is busy.")),
    );
    await flush();
    expect(screen.getByRole("alert").textContent).toContain("The server is busy.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await flush();
    expect(document.querySelector("iframe")).not.toBeNull();
  });

  it("refuses a launch address off the server's origin without fetching a token", async () => {
    setup(releasedApp({ pendingRequestId: null }), {}, "main", (a) =>
      a.launch.mockResolvedValue({ url: "https://elsewhere.test/frame", env: "live" }),
    );
    await flush();
    expect(screen.getByRole("alert").textContent).toContain("isn't its own");
    expect(api.token).not.toHaveBeenCalled();
  });

  it("frames the app sandboxed, without referrer or extra permissions", async () => {
    setup(releasedApp({ pendingRequestId: null }));
    await flush();
    const frame = document.querySelector("iframe")!;
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts allow-forms");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(frame.hasAttribute("allow")).toBe(false);
    expect(frame.getAttribute("src")).toBe("http://server.test/api/app-frames/l1");
  });
});
