import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AgentTile, PersonTile } from "./rules";
import { ASK_MS, AgentTileView, PersonTileView } from "./Tiles";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const agent: AgentTile = {
  agentId: "a-ada",
  name: "Ada",
  addedBy: "you",
  mine: true,
  state: "listening",
};

describe("AgentTileView", () => {
  it("reads Go ahead for 8 s after Ask, counting again from a second ask", () => {
    vi.useFakeTimers();
    const onAsk = vi.fn();
    render(<AgentTileView tile={agent} onAsk={onAsk} onRemove={() => {}} />);
    const ask = screen.getByRole("button", { name: "Ask" });
    expect(ask).toHaveAttribute("title", "Ask Ada: what you say next is for it");
    fireEvent.click(ask);
    expect(onAsk).toHaveBeenCalledTimes(1);
    expect(ask).toHaveTextContent("Go ahead");
    act(() => vi.advanceTimersByTime(ASK_MS - 1000));
    fireEvent.click(ask);
    act(() => vi.advanceTimersByTime(ASK_MS - 1));
    expect(ask).toHaveTextContent("Go ahead");
    act(() => vi.advanceTimersByTime(1));
    expect(ask).toHaveTextContent("Ask");
    expect(onAsk).toHaveBeenCalledTimes(2);
  });

  it("offers no Ask while joining, but can still be removed", () => {
    const onRemove = vi.fn();
    render(
      <AgentTileView tile={{ ...agent, state: "joining" }} onAsk={() => {}} onRemove={onRemove} />,
    );
    expect(
      screen.getByRole("group", { name: "Ada, agent, joining, added by you" }),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Ask" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Remove Ada from the huddle" }));
    expect(onRemove).toHaveBeenCalled();
  });
});

describe("PersonTileView", () => {
  const guest: PersonTile = {
    identity: "guest:g-1",
    name: "Vera",
    you: false,
    guest: "link",
    webGuestId: "g-1",
    state: "here",
    muted: true,
    speaking: true,
    camera: null,
  };

  it("marks a link guest and offers their removal to managers", () => {
    const onRemove = vi.fn();
    render(<PersonTileView tile={guest} member={undefined} media={null} onRemove={onRemove} />);
    const tile = screen.getByRole("group", { name: "Vera, speaking, muted" });
    expect(tile).toHaveClass("hw-tile--speaking");
    expect(screen.getByText("Guest · link")).toHaveAttribute(
      "title",
      "Joined through the huddle's link, without an account",
    );
    fireEvent.click(screen.getByRole("button", { name: "Remove Vera from the huddle" }));
    expect(onRemove).toHaveBeenCalled();
  });

  it("names the user and shows who is still being rung", () => {
    render(
      <>
        <PersonTileView
          tile={{
            ...guest,
            identity: "m-me",
            name: "Nelka",
            you: true,
            guest: null,
            muted: false,
            speaking: false,
          }}
          member={undefined}
          media={null}
        />
        <PersonTileView
          tile={{
            ...guest,
            identity: "m-bo",
            name: "Bo",
            guest: "member",
            state: "ringing",
            muted: false,
            speaking: false,
          }}
          member={undefined}
          media={null}
        />
      </>,
    );
    expect(screen.getByText("Nelka (you)")).toBeInTheDocument();
    expect(screen.getByRole("group", { name: "Bo, ringing" })).toHaveTextContent("Ringing…");
    expect(screen.getByText("Guest")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Remove/ })).toBeNull();
  });
});
