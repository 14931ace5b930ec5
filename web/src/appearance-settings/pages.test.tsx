import { fireEvent, render as renderBare, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { APPEARANCE_KEY, readAppearance, resetAppliedForTests } from "../lib/appearance";
import { setStorageForTests } from "../lib/prefs/storage";
import { memoryStorage } from "../lib/prefs/testing";
import { SIDEBAR_WIDTH_KEY } from "../lib/storageKeys";
import { AccessibilityPage } from "./AccessibilityPage";
import { AppearancePage } from "./AppearancePage";
import { pickerKey } from "./fontPicker";
import { settingsHarness } from "../settings/harness";
import type { ReactElement } from "react";

// The pages sit in the open workspace: their preview draws real message rows.
const render = (ui: ReactElement) => renderBare(ui, { wrapper: settingsHarness().Wrapper });

let stored: Map<string, string>;

beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
  resetAppliedForTests();
});

describe("the preview", () => {
  it("draws the two sample messages with the real message rows", () => {
    render(<AppearancePage />);
    const preview = screen.getByRole("complementary", { name: "Preview" });
    const rows = preview.querySelectorAll("article.pm-msg");
    expect(rows).toHaveLength(2);
    expect(within(preview).getByText("Rina Solberg")).toBeInTheDocument();
    expect(within(preview).getByText("Arlo Fenwick")).toBeInTheDocument();
    expect(within(preview).getByRole("link", { name: "the brief" })).toBeInTheDocument();
    expect(preview.querySelector(".pm-codeblock code")?.textContent).toBe(
      "npm run release -- --tag 2.4",
    );
  });
});

afterEach(() => {
  setStorageForTests(null);
  document.documentElement.removeAttribute("style");
});

describe("Accessibility", () => {
  it("shows the stored size on a six-step slider and a button per step, and saves either", async () => {
    stored.set(APPEARANCE_KEY, JSON.stringify({ textScale: 1.4 }));
    render(<AccessibilityPage />);
    const slider = screen.getByRole("slider", { name: "Text size" });
    expect(slider).toHaveAttribute("aria-valuetext", "137.5%");
    expect(screen.getByText("137.5% · text only, layout stays")).toBeInTheDocument();
    const steps = screen.getByRole("group", { name: "Text size steps" });
    expect(
      within(steps)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["87.5%", "100%", "112.5%", "125%", "137.5%", "150%"]);
    expect(within(steps).getByRole("button", { name: "137.5%" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );

    await userEvent.click(within(steps).getByRole("button", { name: "150%" }));
    expect(readAppearance().textScale).toBe(1.5);
    expect(slider).toHaveAttribute("aria-valuetext", "150%");

    fireEvent.change(slider, { target: { value: "0" } });
    expect(readAppearance().textScale).toBe(0.875);
    expect(screen.getByText("87.5% · text only, layout stays")).toBeInTheDocument();
  });

  it("marks the preset that matches, and Reset all brings back the defaults and comfortable density", async () => {
    stored.set(APPEARANCE_KEY, JSON.stringify({ density: "compact" }));
    render(<AccessibilityPage />);
    const presets = screen.getByRole("radiogroup", { name: "Starting points" });
    expect(within(presets).getByRole("radio", { name: /^Pellmora/ })).toBeChecked();
    // Compact density alone is enough to offer the reset.
    expect(screen.getByRole("button", { name: "Reset all" })).toBeInTheDocument();

    await userEvent.click(within(presets).getByRole("radio", { name: /^Low vision/ }));
    expect(within(presets).getByRole("radio", { name: /^Low vision/ })).toBeChecked();
    expect(readAppearance()).toMatchObject({
      font: "legible",
      codeFont: "legible",
      textScale: 1.375,
      contrast: true,
      underlineLinks: true,
      focusRings: true,
    });

    await userEvent.click(screen.getByRole("button", { name: "Reset all" }));
    expect(readAppearance()).toMatchObject({ font: "app", textScale: 1, density: "comfortable" });
    expect(screen.queryByRole("button", { name: "Reset all" })).toBeNull();
  });
});

describe("Appearance", () => {
  it("selects no sidebar width for a dragged one, and a preset stores its width and tells the sidebar", async () => {
    stored.set(SIDEBAR_WIDTH_KEY, "260");
    render(<AppearancePage />);
    const widths = screen.getByRole("radiogroup", { name: "Sidebar width" });
    expect(within(widths).queryByRole("radio", { checked: true })).toBeNull();
    const told = vi.fn();
    window.addEventListener("pellmora:sidebar-width", told);
    await userEvent.click(within(widths).getByRole("radio", { name: "Wide" }));
    window.removeEventListener("pellmora:sidebar-width", told);
    expect(stored.get(SIDEBAR_WIDTH_KEY)).toBe("300");
    expect(told).toHaveBeenCalledTimes(1);
    expect(within(widths).getByRole("radio", { name: "Wide" })).toBeChecked();
  });
});

describe("Appearance's titles", () => {
  it("titles each theme group visibly and names its radios by that title", () => {
    render(<AppearancePage />);
    const theme = screen.getByRole("region", { name: "Theme" });
    const titles = within(theme).getAllByRole("heading", { level: 3 });
    expect(titles.map((h) => h.textContent)).toEqual(["Solid", "Gradients", "High contrast"]);
    const names = (group: string) =>
      within(screen.getByRole("radiogroup", { name: group }))
        .getAllByRole("radio")
        .map((r) => r.getAttribute("aria-label"));
    expect(names("Solid")).toEqual(["Pellmora", "Plum", "Pine", "Harbor", "Clay", "Slate"]);
    expect(names("Gradients")).toEqual(["Dusk", "Aurora", "Sunset"]);
    expect(names("High contrast")).toEqual(["Night contrast", "Ocean contrast"]);
  });

  it("shows “Colour mode” once, as the group's title, and still names its radios", () => {
    render(<AppearancePage />);
    expect(screen.getAllByText("Colour mode")).toHaveLength(1);
    expect(screen.getByText("Colour mode").tagName).toBe("H2");
    const modes = screen.getByRole("radiogroup", { name: "Colour mode" });
    expect(
      within(modes)
        .getAllByRole("radio")
        .map((r) => r.textContent),
    ).toEqual(["Light", "Dark", "System"]);
  });
});

describe("the font pickers", () => {
  it.each([
    ["ArrowDown", 2, { kind: "move", to: 3 }],
    ["ArrowDown", 9, { kind: "move", to: 9 }],
    ["ArrowUp", 0, { kind: "move", to: 0 }],
    ["Home", 5, { kind: "move", to: 0 }],
    ["End", 0, { kind: "move", to: 9 }],
    ["Enter", 4, { kind: "choose", index: 4 }],
    [" ", 4, { kind: "choose", index: 4 }],
    ["Escape", 4, { kind: "close" }],
    ["x", 4, null],
  ])("%j at %i of ten does %j", (key, at, move) => {
    expect(pickerKey(key, at, 10)).toEqual(move);
  });

  it("draws the button and every option in its own font, and picks one from the keyboard", async () => {
    render(<AppearancePage />);
    const button = screen.getByRole("button", { name: "Font" });
    expect(button).toHaveTextContent("Instrument SansDefault");
    expect(button.style.fontFamily).toContain("Instrument Sans Variable");
    expect(screen.getByText("Instrument Sans, the app's own.")).toBeInTheDocument();

    button.focus();
    await userEvent.keyboard("{ArrowDown}");
    const list = screen.getByRole("listbox", { name: "Font" });
    const lexend = within(list).getByRole("option", { name: /^Lexend/ });
    expect(lexend.style.fontFamily).toContain("Lexend Variable");
    expect(lexend).toHaveAttribute(
      "title",
      "Lexend: wide and evenly spaced, made for easier reading",
    );
    await userEvent.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}{Enter}");
    expect(readAppearance().font).toBe("lexend");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(button).toHaveFocus();
    expect(
      screen.getByText("Lexend: wide and evenly spaced, made for easier reading."),
    ).toBeInTheDocument();

    await userEvent.click(button);
    await userEvent.keyboard("{End}{Escape}");
    expect(readAppearance().font).toBe("lexend");
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
