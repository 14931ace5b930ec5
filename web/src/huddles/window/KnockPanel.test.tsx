import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { WaitingGuest } from "../types";
import { KnockList } from "./KnockPanel";

afterEach(cleanup);

const guests: WaitingGuest[] = [
  { id: "g-1", name: "Vera", email: "vera@example.com" },
  { id: "g-2", name: "Omar", email: "" },
  { id: "g-3", name: "Lin", email: "lin@example.com" },
];

function mount(waiting = guests, locked = false) {
  const onAdmit = vi.fn();
  const onDeny = vi.fn();
  render(<KnockList waiting={waiting} locked={locked} onAdmit={onAdmit} onDeny={onDeny} />);
  return { onAdmit, onDeny };
}

const names = () => [...document.querySelectorAll(".hw-knock__name")].map((n) => n.textContent);

describe("KnockList", () => {
  it("shows the first guest, unfolds to all and folds back", () => {
    mount();
    const region = screen.getByRole("region", { name: "People asking to join" });
    expect(region).toHaveAttribute("aria-live", "polite");
    expect(names()).toEqual(["Vera"]);
    expect(screen.getByText("Vera")).toHaveAttribute("title", "Vera · vera@example.com");
    fireEvent.click(screen.getByRole("button", { name: "2 more waiting · See all" }));
    expect(names()).toEqual(["Vera", "Omar", "Lin"]);
    expect(screen.getByText("Omar")).not.toHaveAttribute("title");
    fireEvent.click(screen.getByRole("button", { name: "Show less" }));
    expect(names()).toEqual(["Vera"]);
  });

  it("admits and denies the guest of the row", () => {
    const { onAdmit, onDeny } = mount(guests.slice(1, 2));
    expect(screen.getByText("wants to join · guest")).toBeInTheDocument();
    expect(screen.queryByText(/more waiting/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Admit" }));
    fireEvent.click(screen.getByRole("button", { name: "Deny" }));
    expect(onAdmit).toHaveBeenCalledWith("g-2");
    expect(onDeny).toHaveBeenCalledWith("g-2");
  });

  it("holds Admit while locked, and Deny still works", () => {
    const { onDeny } = mount(guests.slice(0, 1), true);
    expect(screen.getByText("is waiting · the huddle is locked")).toBeInTheDocument();
    const admit = screen.getByRole("button", { name: "Admit" });
    expect(admit).toBeDisabled();
    expect(admit).toHaveAttribute("title", "Unlock the huddle to let people in");
    fireEvent.click(screen.getByRole("button", { name: "Deny" }));
    expect(onDeny).toHaveBeenCalledWith("g-1");
  });

  it("is absent with nobody waiting", () => {
    mount([]);
    expect(screen.queryByRole("region")).toBeNull();
  });
});
