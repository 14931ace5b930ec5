import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { AcpCommand } from "../admin/types";
import { AcpPicker } from ".";

const GOOSE = { preset: "goose", command: "goose", args: ["acp"], capabilities: null };

function pick(value: AcpCommand | null, isOwner: boolean, found = [GOOSE]) {
  const onChange = vi.fn();
  render(
    <AcpPicker
      value={value}
      onChange={onChange}
      found={found}
      computerName="Mira's laptop"
      isOwner={isOwner}
      ownerName="Mira"
      computerWord="Mac"
    />,
  );
  return onChange;
}

describe("ACP agent picker", () => {
  it("picks a found agent with its preset, command and arguments", async () => {
    const onChange = pick({ preset: null, command: "", args: [] }, true);
    await userEvent.click(screen.getByRole("button", { name: "ACP agent" }));
    await userEvent.click(screen.getByRole("option", { name: "Goose" }));
    expect(onChange).toHaveBeenCalledWith({ preset: "goose", command: "goose", args: ["acp"] });
  });

  it("tells others who sets a custom command, and keeps them from choosing one", async () => {
    pick({ preset: "goose", command: "goose", args: ["acp"] }, false);
    expect(
      screen.getByText("What it can do shows here after its first run on Mira's laptop."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "ACP agent" }));
    expect(screen.getByRole("option", { name: "Custom command (Mira sets it)" })).toHaveAttribute(
      "aria-disabled",
      "true",
    );
  });

  it("shows others a custom command without a field to change it", () => {
    pick({ preset: null, command: "my-agent", args: ["--acp"] }, false);
    expect(
      screen.getByText("Only Mira can change it: it runs a program on their Mac."),
    ).toBeInTheDocument();
    expect(screen.getByText("my-agent --acp")).toBeInTheDocument();
    expect(
      screen.getByText(
        "What it can do shows in each run: whether it continues its sessions, and what it asks before doing.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByLabelText("Command")).toBeNull();
  });

  it.each([
    [
      true,
      "No known ACP agents found on Mira's laptop. Install one there (Gemini CLI, Goose, OpenCode…), or give the command that starts yours.",
    ],
    [
      false,
      "No known ACP agents found on Mira's laptop. Install one there (Gemini CLI, Goose, OpenCode…).",
    ],
  ])("with none found (owner: %s) says how to get one", (isOwner, text) => {
    pick({ preset: null, command: "", args: [] }, isOwner, []);
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});
