import { act, fireEvent, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { renderInWorkspace, rina, scout, type Mounted } from "../messages/reactions/testing";
import { useLiveWorkspace, type LiveWorkspace, type LiveEvent } from "../lib/live";
import { conversation } from "../lib/live/testing";
import type { ComposerProps } from "../composer";
import { sendBus } from "../shell/bus";
import { subscribeEditRequests } from "../messages";
import { ConversationView } from "./ConversationView";
import { ConversationSlotsProvider, type ConversationSlots } from "./slots";

// The composer is its own area with its own tests: here it only shows what the view hands it.
let composer: ComposerProps | null = null;
vi.mock("../composer", () => ({
  Composer: (props: ComposerProps) => {
    composer = props;
    return <div data-testid="composer" />;
  },
}));

let mounted: Mounted | null = null;
let live: LiveWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  composer = null;
  live = null;
});

function Grab() {
  live = useLiveWorkspace();
  return null;
}

const room = conversation({
  id: "r-1",
  name: "design",
  topic: "Pixels.",
  memberIds: ["m-me", "m-rina", "a-scout"],
});

async function mount(ui: ReactElement, slots: ConversationSlots = {}, features: string[] = []) {
  mounted = await renderInWorkspace(
    <ConversationSlotsProvider value={slots}>
      <Grab />
      {ui}
    </ConversationSlotsProvider>,
    {
      features,
      routes: { "POST /api/rooms/r-1/messages": { json: { id: "m-new" } } },
    },
  );
  return mounted;
}

const receive = (event: LiveEvent) => act(() => live!.receive(event));

describe("the conversation view", () => {
  it("heads a room with its name and subtitle, and hands the composer the room's settings", async () => {
    await mount(<ConversationView conversation={room} title="design" composerKey="k1" />);
    expect(screen.getByRole("heading", { name: "design" })).toBeInTheDocument();
    // A public room counts the agents the user can use; Scout isn't shared with them.
    expect(screen.getByText("Pixels. · 2 people")).toBeInTheDocument();
    expect(composer).toMatchObject({
      placeholder: "Message #design",
      draftKey: "room:r-1:k1",
      roomId: "r-1",
      allowAttach: true,
      showHints: true,
      disabled: false,
      roomMention: null,
    });
  });

  it("counts a private room's own agents", async () => {
    await mount(<ConversationView conversation={{ ...room, private: true }} title="design" />);
    expect(screen.getByText("Pixels. · Private · 2 people, 1 agent")).toBeInTheDocument();
  });

  it("heads a direct message with its title and says who can see it", async () => {
    const dm = conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-rina", "m-tomas"] });
    await mount(<ConversationView conversation={dm} title="Rina and Tomás" />);
    expect(
      screen.getByText("Direct message · only the three of you can see this"),
    ).toBeInTheDocument();
    expect(composer?.placeholder).toBe("Message Rina and Tomás");
  });

  it("runs the private-room check once before sending, and sends nothing when it says no", async () => {
    const checks: string[] = [];
    let pass = false;
    const slots: ConversationSlots = {
      privateRoomCheck: ({ text, parentId }) => {
        checks.push(`${text}|${parentId}`);
        return pass;
      },
    };
    const { fetch } = await mount(<ConversationView conversation={room} title="design" />, slots);
    const posts = () =>
      fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith("/messages"));

    let answer: unknown;
    await act(async () => {
      answer = await composer!.onSend!("hi @tomas");
    });
    expect(answer).toBe(false);
    expect(posts()).toHaveLength(0);

    pass = true;
    await act(async () => {
      answer = await composer!.onSend!("hi @tomas");
    });
    expect(answer).toBe(true);
    expect(checks).toEqual(["hi @tomas|null", "hi @tomas|null"]);
    expect(posts().map((r) => r.body)).toEqual([{ body: "hi @tomas", parentId: null }]);
  });

  it("schedules with the room and the chosen time", async () => {
    const { fetch } = await mount(<ConversationView conversation={room} title="design" />);
    fetch.routes["POST /api/scheduled"] = { json: { id: "s-1" } };
    const at = new Date(Date.UTC(2026, 9, 15, 7, 0));
    await act(async () => {
      await composer!.onSchedule!("standup", at);
    });
    const sent = fetch.requests.find((r) => r.url.endsWith("/api/scheduled"));
    expect(sent?.body).toEqual({
      roomId: "r-1",
      body: "standup",
      sendAt: "2026-10-15T07:00:00.000Z",
    });
  });

  it("keeps the same callbacks for the composer when the store changes", async () => {
    await mount(<ConversationView conversation={room} title="design" />);
    const first = composer!;
    receive({
      type: "conversation.typing",
      roomId: "r-1",
      parentId: null,
      memberId: "m-rina",
      typing: true,
    });
    expect(composer!.onSend).toBe(first.onSend);
    expect(composer!.onTyping).toBe(first.onTyping);
    expect(composer!.onEditLast).toBe(first.onEditLast);
  });

  it("names people typing here, not agents, and clears them when their message arrives", async () => {
    await mount(<ConversationView conversation={room} title="design" />);
    const typing = (memberId: string, fields = {}) =>
      receive({
        type: "conversation.typing",
        roomId: "r-1",
        parentId: null,
        memberId,
        typing: true,
        ...fields,
      });
    typing(rina.id);
    typing(scout.id);
    typing("m-tomas", { parentId: "root-1" });
    expect(screen.getByRole("status", { name: "" })).toHaveTextContent("Rina Solberg is typing…");
    receive({
      type: "message.created",
      message: {
        id: "m-9",
        roomId: "r-1",
        parentId: null,
        kind: "message",
        authorMemberId: rina.id,
        body: "done",
        createdAt: new Date().toISOString(),
      },
    });
    expect(screen.queryByText(/is typing/)).toBeNull();
  });

  it("asks the user's last editable message to open its editor on edit-last", async () => {
    const mine = (id: string, body: string, fields = {}) => ({
      id,
      roomId: "r-1",
      parentId: null,
      kind: "message",
      authorMemberId: "m-me",
      body,
      createdAt: "2026-01-01T10:00:00Z",
      ...fields,
    });
    const list = [
      mine("m-1", "first"),
      mine("m-2", "second"),
      mine("m-3", "theirs", { authorMemberId: "m-rina" }),
    ];
    const { fetch } = await mount(<ConversationView conversation={room} title="design" />, {}, [
      "message-edit",
    ]);
    fetch.routes["GET /api/rooms/r-1/messages"] = { json: list };
    fetch.routes["GET /api/rooms/r-1/runs"] = { json: [] };
    await act(async () => {
      await live!.loadConversation("r-1");
    });
    const asked: string[] = [];
    const stop = subscribeEditRequests((id) => asked.push(id));
    expect(composer!.onEditLast!()).toBe(true);
    expect(asked).toEqual(["m-2"]);
    stop();
  });

  it("finds nothing to edit where editing is off", async () => {
    await mount(<ConversationView conversation={room} title="design" />);
    expect(composer!.onEditLast!()).toBe(false);
  });

  it("shows the watching bar instead of the composer to someone who can't post", async () => {
    const between = conversation({
      id: "p-1",
      kind: "dm",
      purpose: "agent_chat",
      memberIds: ["a-scout"],
      observerIds: ["m-me"],
      canPost: false,
    });
    await mount(<ConversationView conversation={between} title="Scout" />);
    expect(
      screen.getByText("You're watching this conversation between agents."),
    ).toBeInTheDocument();
    expect(
      screen.getByText("Direct message · 1 agent talking · you're watching"),
    ).toBeInTheDocument();
    expect(
      screen.getByRole("button", { name: /^Keep this conversation in the background/ }),
    ).toBeInTheDocument();
    expect(screen.queryByTestId("composer")).toBeNull();
  });

  it("shows the archived bar in an archived room", async () => {
    const archived = { ...room, archivedAt: "2026-01-01T00:00:00Z" };
    await mount(<ConversationView conversation={archived} title="design" />, {
      archivedBar: () => <div>Restore me</div>,
    });
    expect(screen.getByText("Restore me")).toBeInTheDocument();
    expect(screen.queryByTestId("composer")).toBeNull();
  });

  it("leaves out what no slot fills, and opens the dialogs the slots give", async () => {
    const { again } = await mount(<ConversationView conversation={room} title="design" />);
    expect(screen.queryByRole("button", { name: "Edit room" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Apps in this conversation" })).toBeNull();

    const slots: ConversationSlots = {
      dialogs: {
        editRoom: ({ onClose }) => <button onClick={onClose}>Edit dialog</button>,
        serviceFollow: ({ service }) => <div>Follows of {service}</div>,
      },
    };
    again(
      <ConversationSlotsProvider value={slots}>
        <ConversationView conversation={room} title="design" />
      </ConversationSlotsProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Edit room" }));
    fireEvent.click(screen.getByRole("button", { name: "Edit dialog" }));
    expect(screen.queryByRole("button", { name: "Edit dialog" })).toBeNull();

    act(() => sendBus("pellmora:room-linear", "r-2"));
    expect(screen.queryByText("Follows of linear")).toBeNull();
    act(() => sendBus("pellmora:room-linear", "r-1"));
    expect(screen.getByText("Follows of linear")).toBeInTheDocument();
  });

  it("names the apps toggle with the count and marks it while a request waits", async () => {
    const slots: ConversationSlots = {
      tabs: {
        apps: {
          available: () => true,
          render: () => <div>The apps</div>,
          useButton: () => ({ count: 3, waiting: true }),
        },
      },
    };
    await mount(<ConversationView conversation={room} title="design" />, slots, ["apps"]);
    const toggle = screen.getByRole("button", { name: "Apps in this conversation (3)" });
    expect(toggle.closest("[data-waiting]")).not.toBeNull();
    fireEvent.click(toggle);
    expect(
      screen.getByRole("button", { name: "Back to the conversation", pressed: true }),
    ).toBeInTheDocument();
  });

  it("goes back from the apps tab with Escape, and a new reveal starts on the messages", async () => {
    const slots: ConversationSlots = {
      tabs: { apps: { available: () => true, render: () => <div>The apps</div> } },
    };
    const { again } = await mount(
      <ConversationView conversation={room} title="design" revealKey={1} />,
      slots,
      ["apps"],
    );
    fireEvent.click(screen.getByRole("button", { name: "Apps in this conversation" }));
    expect(screen.getByText("The apps")).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByText("The apps")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Apps in this conversation" }));
    fireEvent.click(screen.getAllByRole("button", { name: "Back to the conversation" })[0]!);
    expect(screen.queryByText("The apps")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Apps in this conversation" }));
    again(
      <ConversationSlotsProvider value={slots}>
        <ConversationView conversation={room} title="design" revealKey={2} />
      </ConversationSlotsProvider>,
    );
    expect(screen.queryByText("The apps")).toBeNull();
  });
});
