import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "../../ui";
import { readStored } from "../../lib/prefs/storage";
import { fakeHost } from "../testing";
import { NativeWrappers } from "../wrappers";
import {
  AboutThisApp,
  AppIconRow,
  CloseToTrayRow,
  KeepAwakePart,
  NotificationsPart,
  UpdateBanner,
  UpdateStore,
} from "./index";
import { PRESETS, type KeepAwakeState } from "./keepAwake";

afterEach(() => localStorage.clear());

function awakeState(over: Partial<KeepAwakeState> = {}): KeepAwakeState {
  return {
    settings: {
      once: null,
      schedules: [],
      whileAgents: true,
      onlyOnPower: false,
      keepDisplay: false,
    },
    active: false,
    reason: null,
    heldBackByBattery: false,
    onBattery: false,
    workingHere: 0,
    error: null,
    platform: "linux",
    ...over,
  };
}

describe("KeepAwakePart", () => {
  it("hides itself outside the desktop shell", () => {
    render(
      <ToastProvider region={false}>
        <div data-testid="part">
          <KeepAwakePart host={fakeHost(false)} />
        </div>
      </ToastProvider>,
    );
    expect(screen.getByTestId("part")).toBeEmptyDOMElement();
  });

  it("makes a preset the only schedule and follows state events", async () => {
    const host = fakeHost();
    host.answers.set("keep_awake_state", () => awakeState());
    host.answers.set("login_item_state", () => false);
    host.answers.set("keep_awake_set", (args) =>
      awakeState({ settings: args!.settings as KeepAwakeState["settings"] }),
    );
    render(
      <ToastProvider>
        <KeepAwakePart host={host} />
      </ToastProvider>,
    );
    fireEvent.click(await screen.findByRole("button", { name: /^Weeknights · / }));
    await waitFor(() => expect(host.calls.some((c) => c.cmd === "keep_awake_set")).toBe(true));
    const sent = host.calls.find((c) => c.cmd === "keep_awake_set")!.args!
      .settings as KeepAwakeState["settings"];
    expect(sent.schedules).toHaveLength(1);
    expect(sent.schedules[0]).toMatchObject({ ...PRESETS[0] });
    expect(sent.schedules[0]!.id).toMatch(/^s[0-9a-z]+$/);
    expect(await screen.findByRole("button", { name: "Remove Weeknights" })).toBeInTheDocument();
    expect(
      screen.getByText(/On Linux it asks the system through systemd-inhibit\./),
    ).toBeInTheDocument();

    act(() =>
      host.emit(
        "keep-awake:state",
        awakeState({ active: true, reason: { kind: "agents", working: 1 } }),
      ),
    );
    expect(screen.getByText("Because an agent is working on this computer.")).toBeInTheDocument();
  });

  it("keeps the computer awake for an hour", async () => {
    const host = fakeHost();
    host.answers.set("keep_awake_state", () => awakeState());
    host.answers.set("keep_awake_once", () => awakeState());
    render(
      <ToastProvider>
        <KeepAwakePart host={host} />
      </ToastProvider>,
    );
    const before = Date.now();
    fireEvent.click(await screen.findByRole("button", { name: "1 hour" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "1 hour" })).toBeEnabled());
    const args = host.calls.find((c) => c.cmd === "keep_awake_once")!.args!;
    expect(args.off).toBe(false);
    expect(args.until as number).toBeGreaterThanOrEqual(before + 3_600_000);
  });
  it("keeps the schedule editor open with what was typed when the shell refuses it", async () => {
    const host = fakeHost();
    host.answers.set("keep_awake_state", () => awakeState());
    host.answers.set("keep_awake_set", () => {
      throw new Error("Couldn't save the keep-awake settings: disk full");
    });
    render(
      <ToastProvider>
        <KeepAwakePart host={host} />
      </ToastProvider>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Add a schedule" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Name" }), {
      target: { value: "Late shift" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(
      await screen.findByText("Couldn't save the keep-awake settings: disk full"),
    ).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Name" })).toHaveValue("Late shift");
  });

  it("won't confirm an until time that has passed", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      const host = fakeHost();
      host.answers.set("keep_awake_state", () => awakeState());
      host.answers.set("keep_awake_once", () => awakeState());
      render(
        <ToastProvider>
          <KeepAwakePart host={host} />
        </ToastProvider>,
      );
      fireEvent.click(await screen.findByRole("button", { name: "Until…" }));
      const confirm = screen.getByRole("button", { name: "Keep awake" });
      expect(confirm).toBeEnabled();
      vi.setSystemTime(Date.now() + 9 * 3_600_000);
      fireEvent.click(confirm);
      expect(screen.getByRole("button", { name: "Keep awake" })).toBeDisabled();
      expect(host.calls.filter((c) => c.cmd === "keep_awake_once")).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("keeps the login choice and shows the native text when it can't be changed", async () => {
    const host = fakeHost();
    host.answers.set("keep_awake_state", () => awakeState());
    host.answers.set("login_item_state", () => false);
    host.answers.set("login_item_set", () => {
      throw new Error("Couldn't change opening at login: no autostart folder");
    });
    render(
      <ToastProvider>
        <KeepAwakePart host={host} />
      </ToastProvider>,
    );
    const login = await screen.findByRole("switch", { name: "Open Pellmora at login" });
    fireEvent.click(login);
    expect(
      await screen.findByText("Couldn't change opening at login: no autostart folder"),
    ).toBeInTheDocument();
    expect(login).not.toBeChecked();
    expect(host.calls.find((c) => c.cmd === "login_item_set")!.args).toEqual({ on: true });
  });

  it("leaves out opening at login when its state can't be read", async () => {
    const host = fakeHost();
    host.answers.set("keep_awake_state", () => awakeState());
    host.answers.set("login_item_state", () => null);
    render(
      <ToastProvider region={false}>
        <KeepAwakePart host={host} />
      </ToastProvider>,
    );
    await screen.findByText("Options");
    expect(screen.queryByRole("switch", { name: "Open Pellmora at login" })).toBeNull();
  });
});

describe("AppIconRow", () => {
  it("shows a choice at once and puts the previous one back when saving fails", async () => {
    const host = fakeHost();
    host.answers.set("app_icon", () => "ink");
    host.answers.set("set_app_icon", () => {
      throw new Error("Couldn't save your app icon: read-only file system");
    });
    render(<AppIconRow host={host} />);
    await waitFor(() => expect(screen.getByRole("radio", { name: "Ink" })).toBeChecked());
    fireEvent.click(screen.getByRole("radio", { name: "Paper" }));
    expect(host.calls.at(-1)).toEqual({ cmd: "set_app_icon", args: { name: "paper" } });
    expect(
      await screen.findByText("Couldn't save your app icon: read-only file system"),
    ).toBeInTheDocument();
    expect(screen.getByRole("radio", { name: "Ink" })).toBeChecked();
    expect(screen.queryByText("Shows on Pellmora's window and tray icon.")).toBeNull();
  });

  // Two quick choices, answered in turn: the shown icon is the one the shell kept.
  it.each([
    ["the first fails, the second is saved", [false, true], "Paper", false],
    ["the first is saved, the second fails", [true, false], "Ink", true],
    ["both fail", [false, false], "Signal", true],
  ])("%s", async (_case, outcomes, shown, error) => {
    const host = fakeHost();
    host.answers.set("app_icon", () => "signal");
    let call = 0;
    host.answers.set("set_app_icon", () => {
      const ok = outcomes[call++];
      return ok ? null : Promise.reject(new Error("Couldn't save your app icon: disk full"));
    });
    render(<AppIconRow host={host} />);
    await waitFor(() => expect(host.calls.map((c) => c.cmd)).toContain("app_icon"));
    await act(async () => {});
    fireEvent.click(screen.getByRole("radio", { name: "Ink" }));
    fireEvent.click(screen.getByRole("radio", { name: "Paper" }));
    await act(async () => {});
    expect(screen.getByRole("radio", { name: shown })).toBeChecked();
    expect(screen.queryByText("Couldn't save your app icon: disk full") !== null).toBe(error);
  });
});

describe("NotificationsPart", () => {
  it("stores the switches and reports a refused test notification", async () => {
    const host = fakeHost(false);
    vi.stubGlobal("Notification", undefined);
    render(
      <NotificationsPart
        wrappers={new NativeWrappers(host)}
        playSound={() => Promise.resolve(true)}
      />,
    );
    expect(
      screen.getByText(/Allow Pellmora in your browser's site settings\./),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Send a test" }));
    expect(
      await screen.findByText("This device doesn't allow Pellmora's notifications."),
    ).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole("radio", { name: "Off" })[0]!);
    expect(JSON.parse(readStored("pellmora.sounds.v2")!).sound.message).toBe(false);
    vi.unstubAllGlobals();
  });
  it("stores the volume however the slider moves and plays it on release", () => {
    const played: [string, number][] = [];
    render(
      <NotificationsPart
        wrappers={new NativeWrappers(fakeHost(false))}
        playSound={(kind, volume) => {
          played.push([kind, volume]);
          return Promise.resolve(true);
        }}
      />,
    );
    const slider = screen.getByRole("slider", { name: "Sound volume" });
    fireEvent.change(slider, { target: { value: "0.35" } });
    expect(JSON.parse(readStored("pellmora.sounds.v2")!).volume).toBe(0.35);
    fireEvent.pointerUp(slider);
    expect(played).toEqual([["message", 0.35]]);
  });
});

describe("CloseToTrayRow", () => {
  it("stores the choice and sends it at once", () => {
    const host = fakeHost();
    host.answers.set("tray_set_close_to_tray", () => null);
    render(<CloseToTrayRow host={host} />);
    fireEvent.click(screen.getByRole("switch", { name: /Keep Pellmora in the system tray/ }));
    expect(readStored("pellmora.closeToTray.v1")).toBe("on");
    expect(host.calls).toEqual([{ cmd: "tray_set_close_to_tray", args: { on: true } }]);
  });
});

describe("AboutThisApp", () => {
  afterEach(() => vi.useRealTimers());

  it("keeps the time of the last check current", async () => {
    vi.useFakeTimers();
    const host = fakeHost();
    host.answers.set("update_setup", () => ({
      version: "0.6.9",
      channel: "stable",
      development: false,
      unattended: false,
    }));
    host.answers.set("update_check", () => null);
    render(<AboutThisApp store={new UpdateStore(host)} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("You have the latest version.")).toBeInTheDocument();
    expect(screen.getByText("Stable channel · checked now")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(5 * 60_000));
    expect(screen.getByText("Stable channel · checked 5 minutes ago")).toBeInTheDocument();
  });
});

describe("UpdateBanner", () => {
  // The banner's views are a chunk of their own; fetched first, they draw in the render that
  // finds an update.
  beforeAll(async () => {
    await UpdateBanner.preload();
  });
  afterEach(() => vi.useRealTimers());

  it("follows an update from found to installed, and stays closed for a dismissed version", async () => {
    vi.useFakeTimers();
    const host = fakeHost();
    host.answers.set("update_setup", () => ({
      version: "0.6.9",
      channel: "stable",
      development: false,
      unattended: false,
    }));
    host.answers.set("update_check", () => ({
      version: "0.7.0",
      current: "0.6.9",
      notes: null,
      date: null,
    }));
    let progress: (m: unknown) => void = () => {};
    let finish: () => void = () => {};
    host.answers.set("update_install", () => new Promise<void>((r) => (finish = r)));
    const store = new UpdateStore(host, (fn) => {
      progress = fn;
      return { __pellmoraChannel: 1 };
    });
    render(<UpdateBanner store={store} />);
    expect(screen.queryByRole("status")).toBeNull();

    // The background checker's first check, 20 s after setup.
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(screen.getByText("Pellmora 0.7.0 is ready")).toBeInTheDocument();
    expect(screen.getByText("You have 0.6.9.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Release notes" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Update" }));
    act(() => {
      progress({ event: "started", total: null });
      progress({ event: "progress", downloaded: 1_048_576 });
    });
    expect(screen.getByText("Downloading… 1.0 MB")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Not now" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Update" })).toBeNull();

    await act(async () => finish());
    expect(screen.getByText("Pellmora 0.7.0 is installed")).toBeInTheDocument();
    expect(screen.getByText("Restart Pellmora to start using it.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Not now" }));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("never shows outside the desktop shell", async () => {
    const host = fakeHost(false);
    const { container } = render(<UpdateBanner store={new UpdateStore(host)} />);
    await act(async () => {});
    expect(container).toBeEmptyDOMElement();
    expect(host.calls).toEqual([]);
  });
});
