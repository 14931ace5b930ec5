import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { setStorageForTests } from "../lib/prefs/storage";
import { memoryStorage } from "../lib/prefs/testing";
import type { DeviceInfo } from "./device";
import { settingsHarness, type Harness } from "./harness";
import type { SettingsTarget } from "./nav";
import { createSettingsPages, type SettingsPageProps, type SettingsPages } from "./registry";
import { SettingsView } from "./SettingsView";

const browser: DeviceInfo = {
  desktop: false,
  readSetup: () => Promise.reject(new Error("not in the desktop app")),
  userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
};

// The screen measures itself; tests set its width and tell the observers.
let width = 1200;
const observers = new Set<() => void>();
function resizeTo(w: number) {
  width = w;
  act(() => observers.forEach((fn) => fn()));
}

let stored: Map<string, string>;
let harness: Harness;
let pages: SettingsPages;

beforeEach(() => {
  width = 1200;
  observers.clear();
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private cb: () => void) {}
      observe() {
        observers.add(this.cb);
        this.cb();
      }
      disconnect() {
        observers.delete(this.cb);
      }
    },
  );
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
    () => ({ width, top: 0 }) as DOMRect,
  );
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
  harness = settingsHarness({ features: ["usage", "api-tokens"] });
  pages = createSettingsPages();
});

afterEach(() => {
  harness.fetch.restore();
  setStorageForTests(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Rendering the whole screen on a busy machine can take a few seconds.
vi.setConfig({ testTimeout: 15_000 });

async function open(target: SettingsTarget, extra: { onBack?: () => void } = {}) {
  const onNavigate = vi.fn();
  const onBack = extra.onBack ?? vi.fn();
  const view = render(
    <SettingsView
      target={target}
      onNavigate={onNavigate}
      onBack={onBack}
      pages={pages}
      device={browser}
    />,
    { wrapper: harness.Wrapper },
  );
  // Let the workspace's first loads settle.
  await act(async () => {});
  return { ...view, onNavigate, onBack };
}

const nav = () => screen.getByRole("navigation", { name: "Settings" });

describe("the navigation column", () => {
  it("lists the groups and marks the open entry", async () => {
    await open({ tab: "account", accountPart: "device" });
    expect(within(nav()).getByRole("region", { name: "Your account" })).toBeInTheDocument();
    expect(within(nav()).getByRole("region", { name: "Atlas" })).toBeInTheDocument();
    expect(within(nav()).getByRole("button", { name: "This device" })).toHaveAttribute(
      "aria-current",
      "page",
    );
    expect(screen.getByRole("heading", { name: "This device" })).toBeInTheDocument();
    expect(stored.get("pellmora.section.account.v1")).toBe("device");
    // The foot shows the workspace's tile even without a logo: its monogram.
    const foot = within(nav()).getByRole("button", {
      name: /Atlas · team\.example\.com$/,
    });
    expect(foot.querySelector(".pm-ws-tile")).toHaveTextContent("A");
  });

  it("navigates to an entry's target", async () => {
    const { onNavigate } = await open({ tab: "profile" });
    await userEvent.click(within(nav()).getByRole("button", { name: /Members & invites/ }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "workspace", workspaceSection: "members" });
  });

  it("opens the stored part of a section, or the first when it is gone", async () => {
    stored.set("pellmora.section.account.v1", "usage");
    const first = await open({ tab: "account" });
    expect(screen.getByRole("heading", { name: "Your usage" })).toBeInTheDocument();
    first.unmount();
    stored.set("pellmora.section.account.v1", "billing");
    await open({ tab: "account" });
    expect(screen.getByRole("heading", { name: "Signed in" })).toBeInTheDocument();
  });

  it("leaves with the Rooms button", async () => {
    const { onBack } = await open({ tab: "profile" });
    await userEvent.click(screen.getByRole("button", { name: /Rooms/ }));
    expect(onBack).toHaveBeenCalled();
  });
});

describe("settings search", () => {
  it("finds font and opens the first hit with Enter", async () => {
    const { onNavigate } = await open({ tab: "profile" });
    const field = screen.getByRole("searchbox", { name: "Search settings" });
    await userEvent.type(field, "font");
    expect(within(nav()).getByText("1 match")).toBeInTheDocument();
    expect(within(nav()).getByText("Font · Code font")).toBeInTheDocument();
    expect(within(nav()).getByRole("button", { name: "Code font" })).toBeInTheDocument();
    await userEvent.keyboard("{Enter}");
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "account",
      accountPart: "appearance",
      find: "Font",
    });
  });

  it("says when nothing matches; Escape clears the text before it leaves", async () => {
    const { onBack } = await open({ tab: "profile" });
    const field = screen.getByRole("searchbox", { name: "Search settings" });
    await userEvent.type(field, "xyz");
    expect(
      screen.getByText("Nothing matches “xyz”. Try a word like font, invite or storage."),
    ).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(field).toHaveValue("");
    expect(onBack).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it("clears with its button", async () => {
    await open({ tab: "profile" });
    const field = screen.getByRole("searchbox", { name: "Search settings" });
    await userEvent.type(field, "s3");
    expect(within(nav()).getByRole("button", { name: /Storage & email/ })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Clear the search" }));
    expect(field).toHaveValue("");
    expect(within(nav()).getByRole("region", { name: "Services" })).toBeInTheDocument();
  });
});

describe("the drawer", () => {
  it("replaces the column below 860 px and closes when the screen widens", async () => {
    width = 800;
    await open({ tab: "profile" });
    expect(screen.queryByRole("navigation", { name: "Settings" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Show all settings" }));
    expect(nav()).toBeInTheDocument();
    resizeTo(900);
    expect(screen.queryByRole("button", { name: "Show all settings" })).toBeNull();
    expect(nav()).toBeInTheDocument();
    resizeTo(800);
    expect(screen.queryByRole("navigation", { name: "Settings" })).toBeNull();
  });

  it("closes with the scrim, with Escape before leaving, and after choosing", async () => {
    width = 800;
    const { onBack, onNavigate } = await open({ tab: "profile" });
    const show = () => userEvent.click(screen.getByRole("button", { name: "Show all settings" }));
    await show();
    await userEvent.click(screen.getByTestId("settings-scrim"));
    expect(screen.queryByRole("navigation", { name: "Settings" })).toBeNull();
    await show();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("navigation", { name: "Settings" })).toBeNull();
    expect(onBack).not.toHaveBeenCalled();
    await show();
    await userEvent.click(within(nav()).getByRole("button", { name: /Notifications/ }));
    expect(onNavigate).toHaveBeenCalled();
    expect(screen.queryByRole("navigation", { name: "Settings" })).toBeNull();
    await userEvent.keyboard("{Escape}");
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});

describe("pages from other areas", () => {
  it("shows an honest stand-in until an area registers its page, then the page", async () => {
    await open({ tab: "account", accountPart: "appearance" });
    expect(
      screen.getByText("Appearance isn't in this version of the app yet."),
    ).toBeInTheDocument();
    expect(
      screen.getByText("Messages & media isn't in this version of the app yet."),
    ).toBeInTheDocument();
    const seen: SettingsPageProps[] = [];
    function AppearancePage(props: SettingsPageProps) {
      seen.push(props);
      return <h2>Font</h2>;
    }
    let unregister = () => {};
    act(() => {
      unregister = pages.register("account:appearance", AppearancePage);
    });
    expect(screen.getByRole("heading", { name: "Font" })).toBeInTheDocument();
    expect(seen.at(-1)?.layout).toEqual({ compact: false, narrow: false });
    expect(seen.at(-1)?.target).toEqual({ tab: "account", accountPart: "appearance" });
    act(() => unregister());
    expect(
      screen.getByText("Appearance isn't in this version of the app yet."),
    ).toBeInTheDocument();
  });

  it("draws both halves of a merged entry as parts, and the breadcrumb", async () => {
    const { container } = await open({ tab: "profile" });
    const parts = [...container.querySelectorAll("[data-settings-part]")].map(
      (el) => (el as HTMLElement).dataset.settingsPart,
    );
    expect(parts).toEqual(["profile", "account:you"]);
    expect(
      screen.getByText("Your profile isn't in this version of the app yet."),
    ).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Signed in" })).toBeInTheDocument();
    const crumb = container.querySelector(".pm-settings__crumb")!;
    expect(crumb.textContent).toContain("Your account");
    expect(crumb.textContent).toContain("Profile & account");
    expect(crumb.textContent).toContain("Esc to close");
  });
});
