import { fireEvent, render, screen } from "@testing-library/react";
import { conversation, member } from "../lib/live/testing";
import { onBus } from "../shell/bus";
import { Intro, type IntroProps } from "./Intro";

const base: IntroProps = {
  conversation: conversation({ id: "r-1", name: "design" }),
  title: "design",
  workspaceName: "Hollin Works",
  meName: "Ada Quist",
  noAgents: false,
  ownsComputer: false,
  watching: false,
  others: [],
  mac: false,
};
const textOf = (props: Partial<IntroProps>) => {
  const { container, unmount } = render(<Intro {...base} {...props} />);
  const text = container.textContent;
  unmount();
  return text;
};

describe("the intro of an empty conversation", () => {
  it.each<[string, Partial<IntroProps>, string[]]>([
    [
      "notes",
      { conversation: conversation({ id: "n", kind: "dm", purpose: "notes" }) },
      [
        "This is your space.",
        "A direct message with yourself. Only you can see it, and nothing here notifies anyone.",
        "Send yourself any message from its ⋯ menu: it keeps a link back to where it was.",
        "Ctrl+Shift+N anywhere to message yourself without leaving where you are.",
      ],
    ],
    [
      "a relay",
      {
        conversation: conversation({ id: "d", kind: "dm", purpose: "relay_dm" }),
        title: "Deploys",
      },
      [
        "This is your conversation with Deploys.",
        "Deploys is a relay: everything you write here goes to it, and to whoever runs it, and it answers here. It never thinks for itself.",
      ],
    ],
    [
      "agents talking, to a watcher",
      {
        conversation: conversation({ id: "p", kind: "dm", purpose: "agent_chat" }),
        title: "Sage and Wren",
        watching: true,
      },
      [
        "Nothing yet between Sage and Wren.",
        "What the agents say to each other shows up here. You can read along, leave a note, or join the conversation.",
      ],
    ],
    [
      "a direct message",
      {
        conversation: conversation({ id: "d", kind: "dm" }),
        title: "Nelka",
        others: [member({ id: "m-n" })],
      },
      [
        "This is your conversation with Nelka.",
        "Only the people here can see it. Bring in an agent when you want help, and choose how much of the conversation it can read.",
      ],
    ],
    [
      "a room with a topic",
      { conversation: conversation({ id: "r", name: "design", topic: "Pixels and type." }) },
      [
        "This is the start of #design",
        "Pixels and type. Say hello, or mention an agent with @ to put it to work here.",
      ],
    ],
    [
      "a private room",
      { conversation: conversation({ id: "r", name: "hush", private: true }) },
      [
        "This is the start of #hush",
        "This room is private: only the people and agents in it can see it. Add an agent to put it to work here.",
      ],
    ],
    [
      "a room in a workspace without agents",
      { noAgents: true },
      [
        "Welcome to Hollin Works, Ada.",
        "Connect a computer",
        "Create an agent",
        "Mention it in a room",
      ],
    ],
  ])("for %s", (_, props, texts) => {
    const text = textOf(props);
    for (const t of texts) expect(text).toContain(t);
  });

  it("names the shortcut with ⌘ on macOS, and leaves the watcher's sentence to watchers", () => {
    expect(
      textOf({ conversation: conversation({ id: "n", kind: "dm", purpose: "notes" }), mac: true }),
    ).toContain("⌘⇧N anywhere");
    const between = conversation({ id: "p", kind: "dm", purpose: "agent_chat" });
    expect(textOf({ conversation: between, title: "Sage and Wren" })).toBe(
      "Nothing yet between Sage and Wren.",
    );
  });

  it("offers only the buttons the host can open, and Add an agent only in a private room", () => {
    const onAddAgent = vi.fn();
    const { rerender } = render(<Intro {...base} onAddAgent={onAddAgent} />);
    expect(screen.queryByRole("button")).toBeNull();
    const hush = conversation({ id: "r", name: "hush", private: true });
    rerender(<Intro {...base} conversation={hush} onAddAgent={onAddAgent} onInvite={() => {}} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Invite people",
      "Add an agent",
    ]);
  });

  it("marks the first welcome step done once the user owns a computer, and leads to Settings", () => {
    const targets: unknown[] = [];
    const stop = onBus("pellmora:open-settings", (t) => targets.push(t));
    const { container, rerender } = render(<Intro {...base} noAgents />);
    fireEvent.click(screen.getByRole("button", { name: "Open Settings › Computers" }));
    rerender(<Intro {...base} noAgents ownsComputer />);
    expect(container.querySelector(".pm-step--done")).toHaveTextContent("Connect a computer");
    fireEvent.click(screen.getByRole("button", { name: "Open Settings › Agents" }));
    expect(targets).toEqual([{ tab: "computers" }, { tab: "agents" }]);
    stop();
  });
});
