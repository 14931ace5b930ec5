import { act, fireEvent, render, screen } from "@testing-library/react";
import type { WslDistroReport } from "./claudeWhere";
import type { Computer } from "./cards";
import { STILL_NOTHING_MS } from "./wslFlow";
import { WslSetup, type WslSetupProps } from "./WslSetup";

const TOKEN = "pc_abcdefghijklmnopqrstuv";
const distro = (name: string, over: Partial<WslDistroReport> = {}): WslDistroReport => ({
  name,
  state: "Running",
  wslVersion: 2,
  isDefault: false,
  probed: true,
  claudeVersion: null,
  signedIn: false,
  home: null,
  ...over,
});

function setup(
  installCode: () => { lines: string[]; code: number },
  over: Partial<WslSetupProps> = {},
) {
  let gateway: Computer | undefined;
  const props: WslSetupProps = {
    native: {
      runWslScript: vi.fn(
        async (_d: string, script: string, onLine: (l: string, s: string) => void) => {
          const answer = script.includes("PM:user")
            ? { lines: ["PM:user mira", "PM:systemd no"], code: 0 }
            : script.includes("--token-stdin")
              ? installCode()
              : { lines: ["PM:done"], code: 0 };
          for (const l of answer.lines) onLine(l, "stdout");
          return answer.code;
        },
      ),
      wslKeepAlive: vi.fn(async () => undefined),
    },
    distros: [distro("Debian"), distro("Ubuntu", { isDefault: true, claudeVersion: "2.1.0" })],
    firstName: "Mira",
    taken: ["Mira's WSL (Debian)"],
    server: "https://team.example.com",
    create: vi.fn(async (name: string) => ({ gateway: { id: "g-wsl", name }, token: TOKEN })),
    remove: vi.fn(async () => ({})),
    gateway: () => gateway,
    store: vi.fn(),
    onClose: vi.fn(),
    now: () => 0,
    ...over,
  };
  const view = render(<WslSetup {...props} />);
  return {
    ...view,
    props,
    goOnline: () => {
      gateway = { id: "g-wsl", name: "Mira's WSL (Ubuntu)", online: true, info: {} };
      view.rerender(<WslSetup {...props} />);
    },
  };
}

const click = (name: string) =>
  act(async () => fireEvent.click(screen.getByRole("button", { name })));

describe("WSL set-up", () => {
  afterEach(() => vi.useRealTimers());

  it("proposes a name that follows the distro, and refuses one already used", async () => {
    setup(() => ({ lines: [], code: 0 }));
    const name = screen.getByLabelText("Computer name") as HTMLInputElement;
    expect(name.value).toBe("Mira's WSL (Ubuntu)");
    expect(screen.getByText("Running · WSL 2 · Claude Code 2.1.0, not signed in")).toBeTruthy();
    fireEvent.click(screen.getByLabelText(/^Debian/));
    expect(name.value).toBe("Mira's WSL (Debian) 2");
    fireEvent.change(name, { target: { value: "Mira's WSL (Debian)" } });
    await click("Install and connect");
    expect(screen.getByRole("alert").textContent).toBe(
      "You already have a computer called Mira's WSL (Debian). Pick another name.",
    );
  });

  it("runs to ready, waits for the gateway, and after 45 s says where to look", async () => {
    vi.useFakeTimers();
    const { props, goOnline } = setup(() => ({
      lines: ["PM:step Connecting to Pellmora", "PM:keepalive windows-task", "PM:connected"],
      code: 0,
    }));
    await click("Install and connect");
    expect(props.create).toHaveBeenCalledWith("Mira's WSL (Ubuntu)");
    expect(props.store).toHaveBeenCalledWith("g-wsl", {
      distro: "Ubuntu",
      keepAlive: "windows-task",
    });
    expect(screen.getByText("Waiting for Mira's WSL (Ubuntu) to connect…")).toBeTruthy();
    expect(
      screen.getByText("WSL · Ubuntu · kept running by Windows task · Claude Code 2.1.0"),
    ).toBeTruthy();
    expect(screen.getByText(/If Claude isn't signed in inside Ubuntu/)).toBeTruthy();
    expect(screen.queryByText(/^Still nothing/)).toBeNull();
    await act(async () => vi.advanceTimersByTime(STILL_NOTHING_MS));
    expect(
      screen.getByText(/^Still nothing\. Look at ~\/\.pellmora\/gateway\.log inside Ubuntu/),
    ).toBeTruthy();
    goOnline();
    expect(screen.getByText("Mira's WSL (Ubuntu) is online.")).toBeTruthy();
  });

  it("retries a failed run with the same token, or starts over and cleans up", async () => {
    let code = 1;
    const { props } = setup(() => ({
      lines: ["curl: (6) Could not resolve host", "PM:error network"],
      code,
    }));
    await click("Install and connect");
    expect(screen.getByRole("alert").textContent).toMatch(
      /^Ubuntu couldn't download the gateway\./,
    );
    await click("Show details");
    expect(screen.getByText(/Could not resolve host/)).toBeTruthy();

    code = 0;
    await click("Try again");
    expect(props.create).toHaveBeenCalledTimes(1);
    const installs = vi
      .mocked(props.native.runWslScript)
      .mock.calls.filter(([, s]) => s.includes("--token-stdin"));
    expect(installs).toHaveLength(2);
  });

  it("starts over: the gateway goes, the distro is cleaned and the logon task removed", async () => {
    const { props } = setup(() => ({ lines: ["PM:error rejected"], code: 1 }));
    await click("Install and connect");
    expect(screen.getByRole("alert").textContent).toBe(
      "Pellmora didn't accept the computer's token. Remove this computer and add it again.",
    );
    await click("Start over");
    expect(props.remove).toHaveBeenCalledWith("g-wsl");
    const scripts = vi.mocked(props.native.runWslScript).mock.calls.map(([, s]) => s);
    expect(scripts.at(-1)).toContain("Removing the gateway");
    expect(props.native.wslKeepAlive).toHaveBeenCalledWith("Ubuntu", "task_remove");
    expect(props.native.wslKeepAlive).toHaveBeenCalledWith("Ubuntu", "release");
    expect(screen.getByRole("button", { name: "Install and connect" })).toBeTruthy();
  });
});
