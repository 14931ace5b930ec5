import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Me } from "../lib/api";
import { fakeHost } from "./testing";
import { emptyState } from "./trayFixtures";
import { useTraySync } from "./useTraySync";

const session = vi.hoisted(() => ({ current: {} as { me: unknown; account: unknown } }));
const live = vi.hoisted(() => ({ current: {} as unknown }));

vi.mock("../lib/accounts/session", async (original) => ({
  ...(await original<typeof import("../lib/accounts/session")>()),
  useSession: () => session.current,
}));
vi.mock("../lib/live", async (original) => ({
  ...(await original<typeof import("../lib/live")>()),
  useLiveWorkspace: () => live.current,
}));

const account = { server: "https://team.example.com", token: "t" };

function meWith(unread: number): Me {
  return {
    workspace: { id: "w1", name: "Atlas" },
    workspaces: [{ id: "w1", name: "Atlas", unread, mentions: 0 }],
    member: null,
  };
}

function fakeLive(me: Me) {
  const state = emptyState();
  return {
    api: {
      runsSince: () => Promise.resolve([]),
      todos: () => Promise.resolve([]),
    },
    store: { getState: () => state, subscribe: () => () => {} },
    getConnection: () => ({ connection: "online" }),
    subscribeConnection: () => () => {},
    onWorkspaceEvent: () => () => {},
    account,
    // What the provider was last handed; it hears of session changes only after the tray does.
    me,
    viewer: { memberId: "m-me" },
  };
}

function Tray({ host }: { host: ReturnType<typeof fakeHost> }) {
  useTraySync({ openSettings: () => {}, openConversation: () => {} }, host);
  return null;
}

describe("useTraySync", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends the session's workspace counts as they change, and the leaving snapshot at the end", async () => {
    const host = fakeHost();
    host.answers.set("tray_set_state", () => null);
    host.answers.set("local_hostname", () => "box");
    live.current = fakeLive(meWith(1));
    session.current = { me: meWith(1), account };
    const view = render(<Tray host={host} />);
    const sent = () =>
      host.calls
        .filter((c) => c.cmd === "tray_set_state")
        .map((c) => c.args!.snapshot as { signedIn: boolean; workspaces?: { unread: number }[] });
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(sent().at(-1)!.workspaces![0]!.unread).toBe(1);

    session.current = { me: meWith(4), account };
    view.rerender(<Tray host={host} />);
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(sent().at(-1)!.workspaces![0]!.unread).toBe(4);

    view.unmount();
    expect(sent().at(-1)).toEqual({ signedIn: false, connection: "connecting" });
  });
});
