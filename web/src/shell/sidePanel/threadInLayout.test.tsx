import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import type { Me } from "../../lib/api/types";
import { memoryStore } from "../../lib/accounts/storage";
import { createAccountsStore } from "../../lib/accounts/store";
import { SessionProvider } from "../../lib/accounts/session";
import { WorkspaceProvider } from "../../lib/live";
import { FakePage, conversation, fakeSockets, member, message } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { ToastProvider } from "../../ui";
import { sendBus } from "../bus";
import { Layout } from "../Layout";
import { SidePanelSlotsProvider, type SidePanelProps } from "../sidebarSlots";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", displayName: "Ada Quist", role: "owner" });
const general = conversation({ id: "c-general", name: "general", memberIds: ["m-me"] });
const design = conversation({ id: "c-design", name: "design", memberIds: ["m-me"] });
const root = message({
  id: "m-root",
  roomId: general.id,
  body: "Where do we start?",
  replyCount: 1,
});
const reply = message({ id: "m-reply", roomId: general.id, parentId: root.id, body: "Here." });

let fetch: FakeFetch | undefined;
const width = window.innerWidth;

beforeEach(() => setStorageForTests(memoryStorage(new Map())));
afterEach(() => {
  fetch?.restore();
  fetch = undefined;
  setStorageForTests(null);
  window.innerWidth = width;
});

vi.setConfig({ testTimeout: 15_000 });

/** An area's to-do or task panel: shows which one it was opened for. */
const fakePanel = (name: string) =>
  function FakePanel({ id, onClose }: SidePanelProps) {
    return (
      <aside aria-label={name}>
        {id}
        <button type="button" onClick={onClose}>
          Close
        </button>
      </aside>
    );
  };
const PANELS = { todo: fakePanel("To-do"), task: fakePanel("Task") };

async function mountLayout(windowWidth: number, features: string[] = []) {
  window.innerWidth = windowWidth;
  const workspace = { id: "w-1", name: "Hollin Works", capabilities: { features } };
  const me: Me = {
    user: { id: "u-1", name: "Ada Quist", email: "ada@example.com" },
    workspace,
    workspaces: [{ id: "w-1", name: "Hollin Works" }],
    member: viewer,
  };
  const empty = { json: [] };
  fetch = installFakeFetch({
    "GET /api/me": { json: me },
    "GET /api/workspaces": { json: me.workspaces },
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer] },
    "GET /api/conversations": { json: [general, design] },
    "GET /api/gateways": empty,
    "GET /api/approvals": empty,
    "GET /api/permissions": empty,
    "GET /api/scheduled": empty,
    "GET /api/rooms/c-general/messages": { json: [root] },
    "GET /api/rooms/c-general/runs": empty,
    "GET /api/rooms/c-design/messages": empty,
    "GET /api/rooms/c-design/runs": empty,
    "GET /api/messages/m-root/thread": { json: { root, replies: [reply] } },
  });
  const accounts = createAccountsStore(memoryStore());
  const account = { server: SERVER, token: "tok", userId: "u-1", name: "Ada Quist", email: "" };
  accounts.signedIn(account, "w-1");
  const view = render(
    <ToastProvider>
      <SessionProvider store={accounts} storage={memoryStore()}>
        <WorkspaceProvider
          api={createApi(SERVER, "tok", "w-1")}
          account={account}
          me={me}
          options={{ socket: fakeSockets().factory, page: new FakePage() }}
        >
          <SidePanelSlotsProvider value={PANELS}>
            <Layout />
          </SidePanelSlotsProvider>
        </WorkspaceProvider>
      </SessionProvider>
    </ToastProvider>,
  );
  await act(async () => {});
  return view;
}

const thread = () => screen.queryByRole("complementary", { name: "Thread" });

async function jumpToReply() {
  act(() =>
    sendBus("pellmora:jump", { roomId: general.id, messageId: reply.id, parentId: root.id }),
  );
  await waitFor(() => expect(thread()).not.toBeNull());
}

function escape(prevented = false) {
  const event = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
  if (prevented) event.preventDefault();
  act(() => void window.dispatchEvent(event));
}

describe("the thread in the layout", () => {
  it("opens on a jump to a reply, in its own column from 1100 px", async () => {
    const { container } = await mountLayout(1280);
    await jumpToReply();
    const layout = container.querySelector<HTMLElement>(".pm-layout")!;
    expect(layout.style.gridTemplateColumns).toMatch(/minmax\(0, 1fr\) auto$/);
    expect(thread()!.textContent).toContain("#general");
    await waitFor(() => expect(thread()!.textContent).toContain("1 reply"));
  });

  it("closes on Escape, but not on an Escape something else used or under a dialog", async () => {
    await mountLayout(1280);
    await jumpToReply();
    escape(true);
    expect(thread()).not.toBeNull();
    const scrim = document.createElement("div");
    scrim.className = "pm-modal-scrim";
    document.body.append(scrim);
    escape();
    expect(thread()).not.toBeNull();
    scrim.remove();
    escape();
    expect(thread()).toBeNull();
  });

  it("closes when another conversation is opened", async () => {
    await mountLayout(1280);
    await jumpToReply();
    await act(async () => sendBus("pellmora:open-conversation", { id: design.id }));
    expect(thread()).toBeNull();
  });

  it("floats over the view below 1100 px, and a click on the scrim closes it", async () => {
    const { container } = await mountLayout(1000);
    await jumpToReply();
    const layout = container.querySelector<HTMLElement>(".pm-layout")!;
    expect(layout.style.gridTemplateColumns).toMatch(/minmax\(0, 1fr\)$/);
    fireEvent.click(container.querySelector(".pm-sidepanel-layer__scrim")!);
    expect(thread()).toBeNull();
  });
});

describe("a to-do in the layout", () => {
  const todoPanel = () => screen.queryByRole("complementary", { name: "To-do" });
  const openTodos = (detail?: { id: string }) => act(() => sendBus("pellmora:open-todos", detail));

  it("opens To-dos with the to-do's panel, and a conversation closes the panel", async () => {
    await mountLayout(1280);
    openTodos({ id: "t-7" });
    await waitFor(() => expect(todoPanel()?.textContent).toContain("t-7"));
    expect(screen.getByRole("main", { name: "To-dos" })).toBeTruthy();
    // Another to-do replaces it; opening the page without one shows none.
    openTodos({ id: "t-8" });
    await waitFor(() => expect(todoPanel()?.textContent).toContain("t-8"));
    act(() => sendBus("pellmora:open-conversation", { id: design.id }));
    await waitFor(() => expect(todoPanel()).toBeNull());
    openTodos();
    expect(todoPanel()).toBeNull();
  });

  it("replaces an open thread, and its own Close closes it", async () => {
    await mountLayout(1280);
    await jumpToReply();
    openTodos({ id: "t-7" });
    await waitFor(() => expect(todoPanel()).not.toBeNull());
    expect(thread()).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(todoPanel()).toBeNull();
  });

  it("opens Work with the task pane instead where the server has the Work view", async () => {
    await mountLayout(1280, ["work-one"]);
    const taskPanel = () => screen.queryByRole("complementary", { name: "Task" });
    openTodos({ id: "t-7" });
    await waitFor(() => expect(taskPanel()?.textContent).toContain("t-7"));
    expect(screen.queryByRole("main", { name: /^Work/ })).not.toBeNull();
    expect(todoPanel()).toBeNull();
    // Another task replaces it; a conversation closes the pane.
    openTodos({ id: "t-8" });
    await waitFor(() => expect(taskPanel()?.textContent).toContain("t-8"));
    act(() => sendBus("pellmora:open-conversation", { id: design.id }));
    await waitFor(() => expect(taskPanel()).toBeNull());
  });
});
