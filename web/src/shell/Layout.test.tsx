import { act, render, screen } from "@testing-library/react";
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { memoryStore } from "../lib/accounts/storage";
import { createAccountsStore } from "../lib/accounts/store";
import { SessionProvider } from "../lib/accounts/session";
import { WorkspaceProvider } from "../lib/live";
import { FakePage, conversation, fakeSockets, member } from "../lib/live/testing";
import { setStorageForTests } from "../lib/prefs/storage";
import { memoryStorage } from "../lib/prefs/testing";
import { workspaceMemoryKey } from "../lib/storageKeys";
import { ToastProvider } from "../ui";
import { Layout } from "./Layout";
import { openingConversation } from "./memory";

const SERVER = "https://team.example.com";
const PICK = "Pick a conversation on the left.";
const viewer = member({ id: "m-me", displayName: "Ada Quist", role: "owner" });

let fetch: FakeFetch | undefined;
let stored: Map<string, string>;

beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
});

afterEach(() => {
  fetch?.restore();
  fetch = undefined;
  setStorageForTests(null);
});

vi.setConfig({ testTimeout: 15_000 });

describe("the conversation a workspace opens with", () => {
  const rooms = new Map(
    [
      conversation({ id: "c-design", name: "design" }),
      conversation({ id: "c-general", name: "general" }),
    ].map((c) => [c.id, c] as const),
  );

  it.each([
    ["nothing before the workspace has loaded", null, false, "c-design", null],
    ["the choice, once made", "c-design", true, "c-general", "c-design"],
    ["the remembered one when it still exists", null, true, "c-design", "c-design"],
    ['"general" when the remembered one is gone', null, true, "c-gone", "c-general"],
  ])("is %s", (_, chosen, ready, remembered, expected) => {
    expect(
      openingConversation({ chosen, ready, conversations: rooms, remembered: () => remembered }),
    ).toBe(expected);
  });

  // The fault: the start was picked by an effect after the loaded workspace had been drawn, so
  // the first frame of a loaded workspace said there was nothing open. Every text the page
  // ever showed is recorded, so even a frame replaced at once is seen.
  it("shows general in the very first frame of a newly made workspace", async () => {
    const workspace = { id: "w-new", name: "Hollin Works", capabilities: { features: [] } };
    const me: Me = {
      user: { id: "u-1", name: "Ada Quist", email: "ada@example.com" },
      workspace,
      workspaces: [{ id: "w-new", name: "Hollin Works" }],
      member: viewer,
    };
    let answer: () => void = () => {};
    const listed = new Promise<void>((resolve) => (answer = resolve));
    fetch = installFakeFetch({
      "GET /api/me": { json: me },
      "GET /api/workspaces": { json: me.workspaces },
      "GET /api/workspace": { json: workspace },
      "GET /api/members": { json: [viewer] },
      "GET /api/conversations": async () => {
        await listed;
        return { json: [conversation({ id: "c-general", name: "general" })] };
      },
      "GET /api/gateways": { json: [] },
      "GET /api/approvals": { json: [] },
      "GET /api/permissions": { json: [] },
      "GET /api/rooms/c-general/messages": { json: [] },
      "GET /api/rooms/c-general/runs": { json: [] },
    });
    const accounts = createAccountsStore(memoryStore());
    const account = { server: SERVER, token: "tok", userId: "u-1", name: "Ada Quist", email: "" };
    accounts.signedIn(account, "w-new");
    render(
      <ToastProvider>
        <SessionProvider store={accounts} storage={memoryStore()}>
          <WorkspaceProvider
            api={createApi(SERVER, "tok", "w-new")}
            account={account}
            me={me}
            options={{ socket: fakeSockets().factory, page: new FakePage() }}
          >
            <Layout />
          </WorkspaceProvider>
        </SessionProvider>
      </ToastProvider>,
    );
    await act(async () => {});
    expect(screen.getByRole("main")).toHaveTextContent("Loading your workspace…");

    const seen: string[] = [];
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        if (r.type === "characterData") seen.push(r.target.textContent ?? "");
        r.addedNodes.forEach((n) => seen.push(n.textContent ?? ""));
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    await act(async () => answer());
    observer.takeRecords().forEach((r) => seen.push(r.target.textContent ?? ""));
    observer.disconnect();

    expect(screen.getByRole("main", { name: "Conversation general" })).toBeInTheDocument();
    expect(seen.filter((text) => text.includes(PICK))).toEqual([]);
    expect(JSON.parse(stored.get(workspaceMemoryKey(SERVER, "w-new"))!)).toEqual({
      last: "c-general",
      recent: ["c-general"],
    });
  });
});
