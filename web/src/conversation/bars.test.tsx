import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { ToastProvider } from "../ui";
import { conversation } from "../lib/live/testing";
import type { Conversation } from "../lib/live";
import { BackgroundSwitch } from "./BackgroundSwitch";
import { ConnectionBarView } from "./ConnectionBar";
import { NOTE_MAX, WatchingBarView, noteSendable } from "./WatchingBar";

const withToasts = (ui: ReactNode) => render(<ToastProvider>{ui}</ToastProvider>);

describe("the connection bar", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("counts the retry down every second, then says it is retrying", () => {
    const retry = vi.fn();
    render(<ConnectionBarView connection="offline" retryIn={3} report={{}} onRetry={retry} />);
    const bar = screen.getByRole("status");
    expect(bar).toHaveTextContent(
      "You're offline. Retrying in 3s. You can read, but sending is paused until you're back.",
    );
    act(() => vi.advanceTimersByTime(1_000));
    expect(bar).toHaveTextContent("Retrying in 2s.");
    act(() => vi.advanceTimersByTime(2_000));
    expect(bar).toHaveTextContent("You're offline. Retrying… You can read");
    fireEvent.click(screen.getByRole("button", { name: "Retry now" }));
    expect(retry).toHaveBeenCalledTimes(1);
  });

  it("restarts the countdown on a new report with the same number", () => {
    const { rerender } = render(
      <ConnectionBarView connection="offline" retryIn={5} report={{ n: 1 }} onRetry={() => {}} />,
    );
    act(() => vi.advanceTimersByTime(4_000));
    expect(screen.getByRole("status")).toHaveTextContent("Retrying in 1s.");
    rerender(
      <ConnectionBarView connection="offline" retryIn={5} report={{ n: 2 }} onRetry={() => {}} />,
    );
    expect(screen.getByRole("status")).toHaveTextContent("Retrying in 5s.");
  });

  it("says reconnecting while connecting, and nothing while online", () => {
    const { rerender, container } = render(
      <ConnectionBarView connection="connecting" retryIn={null} onRetry={() => {}} />,
    );
    expect(screen.getByRole("status")).toHaveTextContent(
      "Reconnecting… You can keep reading. New messages will appear when the connection is back.",
    );
    expect(screen.queryByRole("button")).toBeNull();
    rerender(<ConnectionBarView connection="online" retryIn={null} onRetry={() => {}} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("the watching bar", () => {
  it.each([
    ["", false],
    ["   \n ", false],
    ["x", true],
    [` ${"x".repeat(NOTE_MAX)} `, true],
    ["x".repeat(NOTE_MAX + 1), false],
  ])("takes a note of %j: %s", (note, ok) => {
    expect(noteSendable(note)).toBe(ok);
  });

  const setup = (props: Partial<Parameters<typeof WatchingBarView>[0]> = {}) => {
    const onNote = vi.fn(async (_body: string) => {});
    const onJoin = vi.fn(async () => {});
    withToasts(<WatchingBarView offline={false} onNote={onNote} onJoin={onJoin} {...props} />);
    return { onNote, onJoin };
  };

  it("sends a trimmed note with Ctrl+Enter, only once it has text", async () => {
    const { onNote } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Leave a note" }));
    const field = screen.getByPlaceholderText("Leave a note for everyone here");
    expect(field).toHaveAttribute("maxLength", String(NOTE_MAX));
    expect(field).toHaveAttribute("rows", "3");
    expect(screen.getByRole("button", { name: "Send" })).toBeDisabled();
    fireEvent.change(field, { target: { value: "  " } });
    expect(screen.getByRole("button", { name: "Send" })).toBeDisabled();
    fireEvent.change(field, { target: { value: "  Look at the logs  " } });
    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
    });
    expect(onNote).toHaveBeenCalledWith("Look at the logs");
    expect(screen.queryByPlaceholderText("Leave a note for everyone here")).toBeNull();
  });

  it("keeps the note and shows the server's message when sending fails", async () => {
    const onNote = vi.fn(async () => {
      throw new Error("Notes are closed here.");
    });
    setup({ onNote });
    fireEvent.click(screen.getByRole("button", { name: "Leave a note" }));
    const field = screen.getByPlaceholderText("Leave a note for everyone here");
    fireEvent.change(field, { target: { value: "Hello" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Send" }));
    });
    expect(await screen.findByText("Notes are closed here.")).toBeInTheDocument();
    expect(field).toHaveValue("Hello");
  });

  it("cancels the note with Escape", () => {
    const { onNote } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Leave a note" }));
    fireEvent.keyDown(screen.getByPlaceholderText("Leave a note for everyone here"), {
      key: "Escape",
    });
    expect(screen.getByRole("button", { name: "Leave a note" })).toBeInTheDocument();
    expect(onNote).not.toHaveBeenCalled();
  });

  it("asks before joining, and toasts once joined", async () => {
    const { onJoin } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Join the conversation" }));
    expect(
      screen.getByText("Agents will treat what you write as a request. Join?"),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Not now" }));
    expect(onJoin).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Join the conversation" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Join" }));
    });
    expect(onJoin).toHaveBeenCalledTimes(1);
    expect(await screen.findByText("You joined the conversation")).toBeInTheDocument();
  });

  it("disables both actions while offline", () => {
    setup({ offline: true });
    expect(screen.getByRole("button", { name: "Leave a note" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Join the conversation" })).toBeDisabled();
  });

  it("is only the sentence in a thread", () => {
    setup({ thread: true });
    expect(
      screen.getByText("You're watching this conversation between agents."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("the background switch", () => {
  const between = conversation({ id: "p-1", kind: "dm", purpose: "agent_chat" });

  it.each([
    [
      false,
      "Keep this conversation in the background (no sessions in Claude Desktop)",
      "Kept in the background: from the next message its agents leave no sessions in Claude Desktop.",
    ],
    [
      true,
      "Background conversation: on. Its agents leave no sessions in Claude Desktop.",
      "Back to normal: its agents keep sessions again, which Claude Desktop lists.",
    ],
  ])("from %s sends the other value and says what changes", async (on, label, said) => {
    const c = { ...between, background: on };
    const save = vi.fn(
      async (_id: string, background: boolean) => ({ ...c, background }) as Conversation,
    );
    const onSaved = vi.fn();
    withToasts(<BackgroundSwitch conversation={c} save={save} onSaved={onSaved} />);
    const button = screen.getByRole("button", { name: label });
    expect(button).toHaveAttribute("aria-pressed", String(on));
    await act(async () => {
      fireEvent.click(button);
    });
    expect(save).toHaveBeenCalledWith("p-1", !on);
    expect(onSaved).toHaveBeenCalledWith(expect.objectContaining({ background: !on }));
    expect(await screen.findByText(said)).toBeInTheDocument();
  });

  it("keeps the state and shows the server's message when it fails", async () => {
    const save = vi.fn(async () => {
      throw new Error("Only the agents' owners can change this.");
    });
    const onSaved = vi.fn();
    withToasts(<BackgroundSwitch conversation={between} save={save} onSaved={onSaved} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button"));
    });
    expect(await screen.findByText("Only the agents' owners can change this.")).toBeInTheDocument();
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: /^Keep this conversation/ })).toHaveAttribute(
      "aria-pressed",
      "false",
    );
  });
});
