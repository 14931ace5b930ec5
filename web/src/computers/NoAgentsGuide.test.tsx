import { fireEvent, render, screen } from "@testing-library/react";
import { takePendingSettings } from "../shell/bus";
import { NoAgentsGuide } from "./NoAgentsGuide";

describe("No agents yet.", () => {
  it("asks for the add flow in a browser and opens the new-agent form", () => {
    const newAgent = vi.fn();
    window.addEventListener("pellmora:new-agent", newAgent);
    render(<NoAgentsGuide hasComputer={false} />);
    fireEvent.click(screen.getByRole("button", { name: "Add a computer" }));
    expect(takePendingSettings()).toEqual({ tab: "computers", addComputer: true });
    fireEvent.click(screen.getByRole("button", { name: "Create the agent" }));
    expect(newAgent).toHaveBeenCalledTimes(1);
    window.removeEventListener("pellmora:new-agent", newAgent);
  });

  it("marks the first step done once the user owns a computer", () => {
    const { container } = render(<NoAgentsGuide hasComputer />);
    const steps = [...container.querySelectorAll(".pm-step")].map((li) => li.className);
    expect(steps).toEqual([
      "pm-step pm-step--done",
      "pm-step pm-step--current",
      "pm-step pm-step--locked",
    ]);
  });
});
