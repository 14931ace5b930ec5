import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { createApi } from "../api/client";
import { installFakeFetch, type FakeFetch } from "../api/testing";
import type { Me } from "../api/types";
import { FakePage, conversation, fakeSockets, member, message } from "./testing";
import type { LiveEvent } from "./types";
import {
  WorkspaceProvider,
  useLive,
  useLiveEvents,
  useRoomMessages,
  useWorkspace,
} from "./WorkspaceProvider";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "n@x" },
  workspace: { id: "w-1", name: "Atlas" },
  workspaces: [],
  member: viewer,
};

let fetch: FakeFetch;
let sockets: ReturnType<typeof fakeSockets>;

beforeEach(() => {
  sockets = fakeSockets();
  fetch = installFakeFetch({
    "GET /api/workspace": { json: { id: "w-1", name: "Atlas" } },
    "GET /api/members": { json: [viewer, member({ id: "m-other", displayName: "Tomás" })] },
    "GET /api/conversations": {
      json: [conversation({ id: "r-1", name: "general" }), conversation({ id: "r-2" })],
    },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
  });
});
afterEach(() => fetch.restore());

function Wrapper({ children }: { children: ReactNode }) {
  return (
    <WorkspaceProvider
      api={createApi(SERVER, "tok", "w-1")}
      account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka", email: "n@x" }}
      me={me}
      options={{ socket: sockets.factory, page: new FakePage() }}
    >
      {children}
    </WorkspaceProvider>
  );
}

const push = (event: LiveEvent) => act(() => sockets.last().frame(event));

it("needs its provider", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => renderHook(() => useWorkspace())).toThrow("useWorkspace outside WorkspaceProvider");
  vi.mocked(console.error).mockRestore();
});

it("gives the state, the connection and the look-ups", async () => {
  const { result } = renderHook(() => useWorkspace(), { wrapper: Wrapper });
  expect(result.current.connection).toBe("connecting");
  expect(result.current.me?.handle).toBe("nelka");
  expect(result.current.capabilities).toEqual({
    files: false,
    mail: false,
    maxUploadBytes: 0,
    transcription: "off",
  });
  act(() => sockets.last().connect());
  await waitFor(() => expect(result.current.state.ready).toBe(true));
  expect(result.current.connection).toBe("online");
  expect(result.current.displayName("m-other")).toBe("Tomás");
  expect(result.current.conversationTitle(result.current.state.conversations.get("r-1")!)).toBe(
    "general",
  );
  act(() => sockets.last().drop());
  expect([result.current.connection, result.current.retryIn]).toEqual(["offline", 1]);
});

it("re-renders a room's list only when that room changes", async () => {
  const renders: string[] = [];
  function Room({ id }: { id: string }) {
    const messages = useRoomMessages(id);
    renders.push(id);
    return <p>{`${id}: ${messages?.length ?? "not loaded"}`}</p>;
  }
  function Unread() {
    const unread = useLive((s) => s.conversations.get("r-2")?.unread ?? 0);
    renders.push("unread");
    return <p>{`unread ${unread}`}</p>;
  }
  function Probe() {
    const { live } = { live: useWorkspace() };
    return (
      <button type="button" onClick={() => void live.loadConversation("r-1")}>
        load
      </button>
    );
  }
  fetch.routes["GET /api/rooms/r-1/messages"] = { json: [message({ roomId: "r-1" })] };
  fetch.routes["GET /api/rooms/r-1/runs"] = { json: [] };
  render(
    <Wrapper>
      <Room id="r-1" />
      <Room id="r-2" />
      <Unread />
      <Probe />
    </Wrapper>,
  );
  act(() => sockets.last().connect());
  await waitFor(() => screen.getByText("unread 0"));
  act(() => screen.getByRole("button", { name: "load" }).click());
  await screen.findByText("r-1: 1");
  renders.length = 0;
  push({ type: "message.created", message: message({ roomId: "r-1" }) });
  expect(screen.getByText("r-1: 2")).toBeInTheDocument();
  expect(renders).toEqual(["r-1"]);
  renders.length = 0;
  push({ type: "message.created", message: message({ roomId: "r-2" }) });
  expect(screen.getByText("unread 1")).toBeInTheDocument();
  expect(renders).toEqual(["unread"]);
});

it("subscribes components to accepted events while mounted", async () => {
  const heard: unknown[] = [];
  const { unmount } = renderHook(() => useLiveEvents("accepted", (e) => heard.push(e.typing)), {
    wrapper: Wrapper,
  });
  act(() => sockets.last().connect());
  push({ type: "conversation.typing", roomId: "r-1", memberId: "m-other", typing: true });
  unmount();
  sockets.last().frame({ type: "conversation.typing", typing: false });
  expect(heard).toEqual([true]);
});
