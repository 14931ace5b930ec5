import { fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { takePendingSettings } from "../shell/bus";
import { ToastProvider } from "../ui";
import { NoAgentsGuide } from "./NoAgentsGuide";

const wrap = (ui: ReactNode) => render(<ToastProvider>{ui}</ToastProvider>);
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";

describe("No agents yet.", () => {
  it("asks for the add flow in a browser and opens the new-agent form", () => {
    const newAgent = vi.fn();
    window.addEventListener("pellmora:new-agent", newAgent);
    wrap(<NoAgentsGuide hasComputer={false} />);
    fireEvent.click(screen.getByRole("button", { name: "Add a computer" }));
    expect(takePendingSettings()).toEqual({ tab: "computers", addComputer: true });
    fireEvent.click(screen.getByRole("button", { name: "New agent" }));
    expect(newAgent).toHaveBeenCalledTimes(1);
    window.removeEventListener("pellmora:new-agent", newAgent);
  });

  it("marks the first step done once the user owns a computer", () => {
    const { container } = wrap(<NoAgentsGuide hasComputer />);
    const steps = [...container.querySelectorAll(".pm-step")].map((li) => li.className);
    expect(steps).toEqual([
      "pm-step pm-step--done",
      "pm-step pm-step--current",
      "pm-step pm-step--locked",
    ]);
  });

  it.each([
    [
      "in a browser",
      false,
      "",
      "A computer you own that stays on. You'll run two commands in its terminal.",
    ],
    [
      "in the app on Linux",
      true,
      "Mozilla/5.0 (X11; Linux x86_64)",
      "This computer with one click, or another computer or a server with two commands.",
    ],
    [
      "in the app on a Mac",
      true,
      MAC,
      "This Mac with one click, or another computer or a server with two commands.",
    ],
  ])("says how to connect a computer %s", (_, inApp, userAgent, text) => {
    wrap(<NoAgentsGuide hasComputer={false} inApp={inApp} userAgent={userAgent} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("previews a mention, Scout's running card and its reply, out of reach", () => {
    const { container } = wrap(<NoAgentsGuide hasComputer={false} />);
    const preview = container.querySelector("figure")!;
    expect(preview).toHaveAttribute("inert");
    expect(preview).toHaveTextContent("@scout compare three hosting options for our API");
    expect(preview).toHaveTextContent("docker-compose.prod.yml");
    expect(preview).toHaveTextContent(
      "My pick: the VPS. Our compose file already runs there unchanged.",
    );
  });
});
