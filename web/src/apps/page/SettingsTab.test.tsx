import { act, fireEvent, render, screen } from "@testing-library/react";
import { ToastProvider } from "../../ui";
import type { AppsClient } from "../client";
import type { App } from "../types";
import type { Act } from "./act";
import { SettingsTab } from "./SettingsTab";
import { appOf } from "./testing";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const CONVERSATIONS = new Map<string, Record<string, unknown>>([
  ["r1", { id: "r1", kind: "room", name: "launch" }],
  ["r2", { id: "r2", kind: "room", name: "board", private: true }],
  ["d1", { id: "d1", kind: "agent", purpose: "agent_chat" }],
]);

function setup(app: App, where: string) {
  live.workspace = {
    state: {
      workspace: { id: "w1", capabilities: { features: [] } },
      conversations: CONVERSATIONS,
    },
    agents: [],
    member: () => undefined,
    displayName: () => "",
    conversationTitle: () => "",
  };
  const update = vi.fn(async () => app);
  const api = { update } as unknown as AppsClient;
  const act: Act = async (run) => {
    await run();
    return true;
  };
  render(
    <ToastProvider>
      <SettingsTab app={app} api={api} where={where} act={act} />
    </ToastProvider>,
  );
  return { update };
}

describe("who may change the settings", () => {
  it.each([
    [
      appOf({ canManage: false }),
      "Only the people in #launch change these. You see this app because you're in #launch.",
    ],
    [
      appOf({ canManage: false, visibility: "workspace" }),
      "Only the people in #launch change these. You see this app because it's shared with the workspace.",
    ],
  ])("tells others why they see it", (app, line) => {
    setup(app, "#launch");
    expect(screen.getByText(/^Only the people in/).textContent).toBe(line);
    expect(screen.queryByRole("button", { name: "Allow" })).toBeNull();
    expect(screen.queryByRole("region", { name: "Archive" })).toBeNull();
  });

  it("says nothing of the kind to managers", () => {
    setup(appOf(), "#launch");
    expect(screen.queryByText(/^Only the people in/)).toBeNull();
  });
});

describe("who sees it", () => {
  it("marks sharing a private room's app with the workspace as risky", () => {
    setup(appOf({ roomId: "r2" }), "#board");
    expect(
      screen.getByText("#board is private: its app's data would be seen by everyone."),
    ).toBeTruthy();
    expect(
      screen.getByText("Like the conversation itself: nobody else, workspace owners included."),
    ).toBeTruthy();
  });

  it("offers the workspace only for apps in rooms", () => {
    setup(appOf({ roomId: "d1" }), "a private chat");
    expect(screen.getByText("The people in a private chat")).toBeTruthy();
    expect(screen.queryByText("Everyone in the workspace")).toBeNull();
  });

  it("shares with the workspace, saying so", async () => {
    const { update } = setup(appOf(), "#launch");
    expect(screen.getByText("Anyone who joins the room sees it too.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByLabelText(/Everyone in the workspace/)));
    expect(update).toHaveBeenCalledWith("a1", { visibility: "workspace" });
  });
});

describe("allowing an address", () => {
  it("stores what was typed in its normal form", async () => {
    const { update } = setup(appOf({ networkAllow: ["https://a.example.com"] }), "#launch");
    fireEvent.change(screen.getByRole("textbox", { name: "An address the app may reach" }), {
      target: { value: " API.Example.com/V1/ " },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    expect(update).toHaveBeenCalledWith("a1", {
      networkAllow: ["https://a.example.com", "https://api.example.com/V1"],
    });
  });

  it("refuses what isn't a web address, with a plain message", async () => {
    const { update } = setup(appOf(), "#launch");
    fireEvent.change(screen.getByRole("textbox", { name: "An address the app may reach" }), {
      target: { value: "ftp://files.example.com" },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    expect(update).not.toHaveBeenCalled();
    expect(screen.getByText(/That isn't a web address/)).toBeTruthy();
  });

  it("stops allowing one", async () => {
    const { update } = setup(
      appOf({ networkAllow: ["https://a.example.com", "https://b.example.com"] }),
      "#launch",
    );
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Stop allowing https://a.example.com" })),
    );
    expect(update).toHaveBeenCalledWith("a1", { networkAllow: ["https://b.example.com"] });
  });
});
