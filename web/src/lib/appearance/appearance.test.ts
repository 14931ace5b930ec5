import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { setStorageForTests } from "../prefs/storage";
import {
  APPEARANCE_CSS_KEY,
  APPEARANCE_KEY,
  THEME_KEY,
  followStoredTheme,
  nearestTextScale,
  normaliseAppearance,
  readAppearance,
  readTheme,
  textScalePercent,
  themeCss,
} from "./index";

const bootSource = readFileSync(
  resolve(import.meta.dirname, "../../../public/boot-appearance.js"),
  "utf8",
);

function runBoot() {
  // The boot script is a classic script; run it as the page would.
  new Function(bootSource)();
}

function resetRoot() {
  const root = document.documentElement;
  for (const name of [...root.getAttributeNames()]) root.removeAttribute(name);
  root.setAttribute("data-theme", "system");
  document.getElementById("pm-color-theme")?.remove();
}

beforeEach(() => {
  localStorage.clear();
  setStorageForTests(null);
  resetRoot();
});

describe("text scale", () => {
  it.each([
    [1.4, 1.375, "137.5%"],
    [0.9, 0.875, "87.5%"],
    [1.0625, 1, "100%"],
    [1.5, 1.5, "150%"],
    [9, 1.5, "150%"],
    [-3, 0.875, "87.5%"],
    ["1.25", 1, "100%"],
    [Number.NaN, 1, "100%"],
    [undefined, 1, "100%"],
  ])("stored %s reads as %s (%s)", (stored, scale, percent) => {
    expect(nearestTextScale(stored)).toBe(scale);
    expect(textScalePercent(nearestTextScale(stored))).toBe(percent);
  });
});

describe("reading settings", () => {
  it("gives the defaults for missing, broken or unreadable storage", () => {
    expect(readAppearance().colorTheme).toBe("pellmora");
    localStorage.setItem(APPEARANCE_KEY, "{not json");
    expect(readAppearance().font).toBe("app");
    setStorageForTests({
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
      removeItem: () => {},
    });
    expect(readAppearance()).toEqual(normaliseAppearance({}));
    expect(readTheme()).toBe("system");
  });

  it("drops unknown values and counts only true booleans", () => {
    const s = normaliseAppearance({
      colorTheme: "neon",
      font: "lexend",
      codeFont: "comic",
      fontWeight: "bold",
      density: "compact",
      contrast: "yes",
      underlineLinks: true,
      grouping: false,
    });
    expect(s).toMatchObject({
      colorTheme: "pellmora",
      font: "lexend",
      codeFont: "app",
      fontWeight: "bold",
      density: "compact",
      contrast: false,
      underlineLinks: true,
      grouping: false,
    });
  });

  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    ["purple", "system"],
  ])("theme %s reads as %s", (stored, expected) => {
    localStorage.setItem(THEME_KEY, stored);
    expect(readTheme()).toBe(expected);
  });
});

describe("following the theme from other windows", () => {
  it("applies the stored theme and follows the storage event", () => {
    localStorage.setItem(THEME_KEY, "dark");
    const stop = followStoredTheme();
    expect(document.documentElement.dataset.theme).toBe("dark");
    localStorage.setItem(THEME_KEY, "light");
    window.dispatchEvent(new StorageEvent("storage", { key: THEME_KEY, newValue: "light" }));
    expect(document.documentElement.dataset.theme).toBe("light");
    stop();
    window.dispatchEvent(new StorageEvent("storage", { key: THEME_KEY, newValue: "dark" }));
    expect(document.documentElement.dataset.theme).toBe("light");
  });
});

describe("boot script", () => {
  it("applies every stored choice before paint", () => {
    localStorage.setItem(THEME_KEY, "dark");
    localStorage.setItem(
      APPEARANCE_KEY,
      JSON.stringify({
        colorTheme: "pine",
        density: "compact",
        font: "dyslexic",
        codeFont: "jetbrains",
        fontWeight: "medium",
        lineSpacing: "loose",
        motion: "reduce",
        contrast: true,
        underlineLinks: true,
        focusRings: true,
        textScale: 1.4,
      }),
    );
    localStorage.setItem(APPEARANCE_CSS_KEY, themeCss("pine"));
    runBoot();
    const root = document.documentElement;
    expect(root.dataset).toMatchObject({
      theme: "dark",
      colorTheme: "pine",
      density: "compact",
      font: "dyslexic",
      codeFont: "jetbrains",
      fontWeight: "medium",
      lineSpacing: "loose",
      motion: "reduce",
      contrast: "more",
      underlineLinks: "on",
      focusRings: "always",
    });
    expect(root.style.getPropertyValue("--ts")).toBe("1.375");
    expect(document.getElementById("pm-color-theme")?.textContent).toBe(themeCss("pine"));
  });

  it("leaves defaults alone", () => {
    localStorage.setItem(
      APPEARANCE_KEY,
      JSON.stringify({ font: "app", fontWeight: "regular", contrast: "true", textScale: 1.0625 }),
    );
    runBoot();
    const root = document.documentElement;
    expect(root.getAttributeNames().sort()).toEqual(["data-theme"]);
    expect(root.dataset.theme).toBe("system");
    expect(root.style.getPropertyValue("--ts")).toBe("");
  });

  it("does nothing when storage is unavailable", () => {
    const spy = vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(() => runBoot()).not.toThrow();
    expect(document.documentElement.getAttributeNames()).toEqual(["data-theme"]);
    spy.mockRestore();
  });

  it("ignores broken JSON but keeps the theme", () => {
    localStorage.setItem(THEME_KEY, "light");
    localStorage.setItem(APPEARANCE_KEY, "[[");
    runBoot();
    expect(document.documentElement.dataset.theme).toBe("light");
    expect(document.documentElement.hasAttribute("data-font")).toBe(false);
  });
});
