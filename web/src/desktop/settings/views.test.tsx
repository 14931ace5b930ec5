import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "../../ui";
import { readStored } from "../../lib/prefs/storage";
import { fakeHost } from "../testing";
import { NativeWrappers } from "../wrappers";
import { CloseToTrayRow, KeepAwakePart, NotificationsPart } from "./index";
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
    const args = host.calls.find((c) => c.cmd === "keep_awake_once")!.args!;
    expect(args.off).toBe(false);
    expect(args.until as number).toBeGreaterThanOrEqual(before + 3_600_000);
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
