import { act, render, screen, waitFor } from "@testing-library/react";
import { avatarColor } from "../ui";
import { AiToolsPart, DevicePart, SignedInPart, UsagePart } from "./AccountParts";
import { DeviceContext, deviceLabel, systemName, type DeviceInfo } from "./device";
import { settingsHarness, type Harness } from "./harness";
import { createSettingsPages } from "./registry";
import { PagesContext } from "./slots";

const desktop = (setup: Promise<{ version: string; platform: string }>): DeviceInfo => ({
  desktop: true,
  readSetup: () => setup,
  userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
});
const browser: DeviceInfo = {
  desktop: false,
  readSetup: () => Promise.reject(new Error("no")),
  userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)",
};

let harness: Harness;
afterEach(() => harness.fetch.restore());

// Rendering with the live workspace on a busy machine can take a few seconds.
vi.setConfig({ testTimeout: 15_000 });

async function show(ui: React.ReactNode, device: DeviceInfo = browser, role = "owner") {
  harness = settingsHarness({ role, features: ["api-tokens"] });
  const view = render(
    <PagesContext.Provider value={createSettingsPages()}>
      <DeviceContext.Provider value={device}>{ui}</DeviceContext.Provider>
    </PagesContext.Provider>,
    { wrapper: harness.Wrapper },
  );
  // Let the workspace's first loads settle.
  await act(async () => {});
  return view;
}

describe("Signed in", () => {
  it("shows who, where and how to leave, and the connection as it changes", async () => {
    await show(<SignedInPart onAddServer={() => {}} />);
    expect(
      screen.getByText("Who you're signed in as, on which server, and this app."),
    ).toBeVisible();
    expect(screen.getByText("Nelka Dev")).toBeInTheDocument();
    // The colour of the handle, as the sidebar and the user menu show it.
    expect(screen.getByRole("img", { name: "Nelka Dev" }).style.background).toBe(
      `var(--avatar-${avatarColor("nelka")})`,
    );
    expect(screen.getByText("nelka@example.com")).toBeInTheDocument();
    expect(screen.getByText("Atlas · Owner")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Use another server" })).toBeInTheDocument();
    expect(screen.getByText("A browser on macOS")).toBeInTheDocument();
    expect(
      screen.getByText("Not connected to team.example.com right now: Connecting…."),
    ).toBeInTheDocument();
    harness.connect();
    await waitFor(() =>
      expect(
        screen.getByText("Signed in to team.example.com. Messages and files sync live."),
      ).toBeInTheDocument(),
    );
    expect(screen.getByText("Connected")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Sign out" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "Signs this device out of team.example.com. Your other devices stay signed in.",
      ),
    ).toBeInTheDocument();
  });

  it("hides adding a server when it isn't possible and names members as such", async () => {
    await show(<SignedInPart />, browser, "member");
    expect(screen.queryByRole("button", { name: "Use another server" })).toBeNull();
    expect(screen.getByText("Atlas · Member")).toBeInTheDocument();
  });

  it("names the desktop app with its version once known", async () => {
    let resolve: (setup: { version: string; platform: string }) => void = () => {};
    await show(<SignedInPart />, desktop(new Promise((r) => (resolve = r))));
    expect(screen.getByText("Pellmora for Linux")).toBeInTheDocument();
    expect(screen.getByText("Checking…")).toBeInTheDocument();
    await act(async () => resolve({ version: "0.6.9", platform: "linux-x86_64" }));
    expect(screen.getByText("Pellmora 0.6.9 for Linux")).toBeInTheDocument();
    expect(screen.getByText("Pellmora 0.6.9")).toBeInTheDocument();
  });
});

describe("device names", () => {
  it.each([
    ["linux-x86_64", "Linux"],
    ["windows-x86_64", "Windows"],
    ["darwin-aarch64", "macOS"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "iOS"],
    ["Mozilla/5.0 (Linux; Android 14)", "Android"],
    ["", null],
  ])("%s is %s", (text, name) => {
    expect(systemName(text)).toBe(name);
  });

  it("leaves the version out until it is known", () => {
    const d = desktop(new Promise(() => {}));
    expect(deviceLabel(d, null)).toBe("Pellmora for Linux");
    expect(deviceLabel(d, { version: "1.2.3", platform: "windows-x86_64" })).toBe(
      "Pellmora 1.2.3 for Windows",
    );
    expect(deviceLabel({ ...browser, userAgent: "curl" }, null)).toBe("A browser on this computer");
  });
});

describe("the other account parts", () => {
  it("This device points a browser to the desktop app", async () => {
    await show(<DevicePart />);
    expect(screen.getByText("How Pellmora looks and behaves on this computer.")).toBeVisible();
    expect(screen.getByText("In the desktop app")).toBeInTheDocument();
  });

  it("This device in the desktop app says honestly when nothing is there yet", async () => {
    await show(<DevicePart />, desktop(new Promise(() => {})));
    expect(screen.queryByText("In the desktop app")).toBeNull();
    expect(screen.getByText("Nothing to set here yet")).toBeInTheDocument();
  });

  it("AI tools and Your usage frame their contents", async () => {
    await show(
      <>
        <AiToolsPart />
        <UsagePart />
      </>,
    );
    expect(
      screen.getByText(
        "Connect Claude, Codex and other tools to Pellmora, and manage the API tokens you've made.",
      ),
    ).toBeVisible();
    expect(document.querySelector("[data-settings-part='ai-tools']")).not.toBeNull();
    expect(
      screen.getByText(
        "What agents used on your requests in Atlas: time, tokens and cost, and any budget that covers you.",
      ),
    ).toBeVisible();
  });
});
