import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Reaction } from "../media/view";
import { MAX_REACTIONS, REACTION_MS, ReactionsOverlay, useReactions } from "./Reactions";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function rig(random: () => number) {
  let tell: (reaction: Reaction) => void = () => {};
  const media = {
    onReaction: (listener: (reaction: Reaction) => void) => {
      tell = listener;
      return () => {
        tell = () => {};
      };
    },
  };
  function Probe() {
    const reactions = useReactions(media, random);
    return (
      <ReactionsOverlay
        reactions={reactions}
        nameOf={(id) => (id === "m-me" ? "You" : id === "m-ana" ? "Ana" : id)}
      />
    );
  }
  render(<Probe />);
  let n = 0;
  return (memberId = "m-ana") => act(() => tell({ id: `r${++n}`, memberId, emoji: "🎉" }));
}

const shown = () => [...document.querySelectorAll<HTMLElement>(".hw-reaction")];

describe("reactions overlay", () => {
  it("places each between 12 % and 88 % and names the sender", () => {
    const values = [0, 0.999999];
    const send = rig(() => values.shift() ?? 0.5);
    send("m-me");
    send();
    expect(shown().map((r) => r.style.left)).toEqual(["12%", `${12 + 0.999999 * 76}%`]);
    expect(screen.getByText("You")).toBeInTheDocument();
    expect(screen.getByText("Ana")).toBeInTheDocument();
  });

  it("removes each after 2.6 s", () => {
    vi.useFakeTimers();
    const send = rig(() => 0.5);
    send();
    act(() => vi.advanceTimersByTime(1000));
    send();
    act(() => vi.advanceTimersByTime(REACTION_MS - 1000));
    expect(shown()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1000));
    expect(shown()).toHaveLength(0);
  });

  it("keeps at most 15, dropping the oldest", () => {
    const send = rig(() => 0.5);
    for (let i = 0; i < MAX_REACTIONS + 2; i++) send(`m-${i}`);
    expect(shown()).toHaveLength(MAX_REACTIONS);
    expect(shown()[0]).toHaveTextContent("m-2");
  });
});
