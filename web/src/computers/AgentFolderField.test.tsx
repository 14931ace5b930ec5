import { act, fireEvent, render, screen } from "@testing-library/react";
import { AgentFolderField, sameHost } from "./AgentFolderField";

const wrappers = (inShell: boolean, host: string | null) => ({
  inShell,
  hostName: vi.fn(async () => host),
  chooseFolder: vi.fn(async () => "~/work/site"),
});

describe("agent folder field", () => {
  it.each([
    ["Mira-Desk.local", "mira-desk", true],
    ["mira-desk.LOCAL", "MIRA-DESK.local", true],
    ["mira-desk", "mira-laptop", false],
    ["mira-desk.localdomain", "mira-desk", false],
    [null, "mira-desk", false],
    ["mira-desk", null, false],
  ])("%s and %s are the same machine: %s", (a, b, same) => {
    expect(sameHost(a, b)).toBe(same);
  });

  it("offers the picker for this computer and writes back what was chosen", async () => {
    const native = wrappers(true, "mira-desk.local");
    const onChange = vi.fn();
    render(
      <AgentFolderField
        value="~/work"
        onChange={onChange}
        computerHost="Mira-Desk"
        wrappers={native}
      />,
    );
    const choose = await screen.findByRole("button", { name: "Choose…" });
    await act(async () => fireEvent.click(choose));
    expect(native.chooseFolder).toHaveBeenCalledWith("~/work");
    expect(onChange).toHaveBeenCalledWith("~/work/site");
  });

  it.each([
    ["another computer", wrappers(true, "mira-desk"), "build-1"],
    ["a browser", wrappers(false, "mira-desk"), "mira-desk"],
  ])("offers only the text field for %s", async (_name, native, host) => {
    render(<AgentFolderField value="" onChange={vi.fn()} computerHost={host} wrappers={native} />);
    await act(async () => {});
    expect(screen.getByLabelText("Folder")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Choose…" })).toBeNull();
  });
});
