import { act, fireEvent, render, screen } from "@testing-library/react";
import { ClaudeCodeChooser } from "./ClaudeCodeChooser";
import { readClaudeReport, type ClaudeSelection } from "./claudeWhere";

const report = (over: Record<string, unknown>) =>
  readClaudeReport({ ok: true, supported: true, ...over });

describe("Where is Claude Code?", () => {
  it("looks again in full when a quick look found nothing but skipped a stopped distro", async () => {
    const claudeWhere = vi.fn(async ({ quick }: { quick: boolean }) =>
      quick
        ? report({ wsl: { distros: [{ name: "Ubuntu", probed: false }] } })
        : report({
            windows: { version: "2.1.0", signedIn: true },
            wsl: { distros: [{ name: "Ubuntu", claudeVersion: "2.0.1", signedIn: true }] },
            agentFolder: "C:\\Users\\mira\\.pellmora\\agents",
          }),
    );
    render(
      <ClaudeCodeChooser native={{ windowsShell: true, claudeWhere }} machine="PC" showFolder />,
    );
    expect(screen.getByText("Looking on Windows and in WSL…")).toBeTruthy();
    expect(await screen.findByRole("radio", { name: /WSL \(Ubuntu\)/ })).toBeTruthy();
    expect(claudeWhere.mock.calls.map(([a]) => a)).toEqual([{ quick: true }, { quick: false }]);
    expect(screen.getByText(/New agents get their folders in/)).toBeTruthy();

    await act(async () => fireEvent.click(screen.getByRole("radio", { name: /WSL \(Ubuntu\)/ })));
    expect(claudeWhere).toHaveBeenLastCalledWith({
      choose: { where: "wsl", distro: "Ubuntu" },
      quick: true,
    });
  });

  it("shows a failed choice in a danger note", async () => {
    const claudeWhere = vi.fn(async ({ choose }: { choose?: unknown }) => {
      if (choose) throw new Error("That isn't a WSL distro name.");
      return report({
        windows: { version: "2.1.0", signedIn: true },
        wsl: { distros: [{ name: "Ubuntu", claudeVersion: "2.0.1" }] },
      });
    });
    render(<ClaudeCodeChooser native={{ windowsShell: true, claudeWhere }} machine="PC" />);
    const wsl = await screen.findByRole("radio", { name: /WSL/ });
    await act(async () => fireEvent.click(wsl));
    expect(screen.getByRole("alert").textContent).toBe("That isn't a WSL distro name.");
  });

  it("keeps the later pick when an earlier one answers last", async () => {
    const places = {
      windows: { version: "2.1.0", signedIn: true },
      wsl: {
        distros: [
          { name: "Ubuntu", claudeVersion: "2.0.1", signedIn: true },
          { name: "Debian", claudeVersion: "2.0.1", signedIn: true },
        ],
      },
    };
    let answerSlow: () => void = () => {};
    const claudeWhere = vi.fn(async ({ choose }: { choose?: "auto" | ClaudeSelection }) => {
      if (!choose || choose === "auto")
        return report({ ...places, selected: { where: "windows" } });
      const answer = report({ ...places, selected: choose });
      if (choose.where !== "wsl" || choose.distro !== "Ubuntu") return answer;
      return new Promise<typeof answer>((resolve) => {
        answerSlow = () => resolve(answer);
      });
    });
    render(<ClaudeCodeChooser native={{ windowsShell: true, claudeWhere }} machine="PC" />);
    const ubuntu = await screen.findByRole("radio", { name: /WSL \(Ubuntu\)/ });
    await act(async () => fireEvent.click(ubuntu));
    await act(async () => fireEvent.click(screen.getByRole("radio", { name: /WSL \(Debian\)/ })));
    const debian = () => screen.getByRole<HTMLInputElement>("radio", { name: /WSL \(Debian\)/ });
    expect(debian().checked).toBe(true);
    await act(async () => answerSlow());
    expect(debian().checked).toBe(true);
  });

  it("says what to do when Claude Code is nowhere, and draws nothing off Windows", async () => {
    const claudeWhere = vi.fn(async () => report({}));
    render(<ClaudeCodeChooser native={{ windowsShell: true, claudeWhere }} machine="PC" />);
    expect(await screen.findByText("Claude Code wasn't found on Windows or in WSL.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Check again" })));
    expect(claudeWhere).toHaveBeenLastCalledWith({ quick: false });

    const { container } = render(
      <ClaudeCodeChooser
        native={{ windowsShell: false, claudeWhere: vi.fn() }}
        machine="computer"
      />,
    );
    expect(container.innerHTML).toBe("");
  });
});
