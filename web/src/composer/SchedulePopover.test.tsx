import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { createRef } from "react";
import { describe, expect, it, vi } from "vitest";
import { SchedulePopover } from "./SchedulePopover";

const at = (y: number, mo: number, d: number, h: number, mi: number) =>
  new Date(y, mo - 1, d, h, mi);

function open(now: Date, title?: string) {
  const anchor = createRef<HTMLButtonElement>();
  const onPick = vi.fn();
  const onClose = vi.fn();
  render(
    <>
      <button ref={anchor}>Schedule for later</button>
      <SchedulePopover
        title={title}
        anchor={anchor}
        onPick={onPick}
        onClose={onClose}
        now={() => now}
        locale="en-US"
      />
    </>,
  );
  return {
    onPick,
    onClose,
    pop: screen.getByRole("dialog", { name: title ?? "Schedule message" }),
  };
}

describe("schedule pop-over", () => {
  it("offers the quick times of the moment it opened", () => {
    const { pop, onPick } = open(at(2026, 10, 14, 10, 0));
    const picks = within(pop)
      .getAllByRole("button")
      .map((b) => b.textContent);
    expect(picks).toEqual([
      "In 30 minutes10:30 AM",
      "Tomorrow at 9:00 AMThu Oct 15",
      "Next Monday at 9:00 AMMon Oct 19",
      "Custom time",
    ]);
    fireEvent.click(within(pop).getByText("Tomorrow at 9:00 AM"));
    expect(onPick).toHaveBeenCalledWith(at(2026, 10, 15, 9, 0));
  });

  it("starts a custom time late in the evening at 09:00 the next day, with its summary", async () => {
    const { pop, onPick } = open(at(2026, 10, 14, 22, 30), "Reschedule");
    await act(async () => fireEvent.click(within(pop).getByText("Custom time")));
    expect(within(pop).getByText(/^Sends tomorrow at 9:00 AM/)).toBeInTheDocument();
    fireEvent.click(within(pop).getByRole("button", { name: "Schedule" }));
    expect(onPick).toHaveBeenCalledWith(at(2026, 10, 15, 9, 0));
  });

  it("closes on Escape without letting it reach a dialog underneath", () => {
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    const { pop, onClose } = open(at(2026, 10, 14, 10, 0));
    fireEvent.keyDown(within(pop).getAllByRole("button")[0]!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(outside).not.toHaveBeenCalled();
    window.removeEventListener("keydown", outside);
  });

  it("closes on a press outside, not on its anchor", () => {
    const { onClose } = open(at(2026, 10, 14, 10, 0));
    fireEvent.pointerDown(screen.getByRole("button", { name: "Schedule for later" }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
