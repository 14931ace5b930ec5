import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { setStorageForTests } from "../prefs/storage";
import {
  APPEARANCE_CSS_KEY,
  APPEARANCE_KEY,
  COLOR_THEMES,
  applyAppearance,
  followAppearance,
  installTextSizeKeys,
  isGeneratedThemeCss,
  mix,
  nearestTextScale,
  normaliseAppearance,
  readAppearance,
  resetAppliedForTests,
  rewriteCondition,
  saveAppearance,
  stepTextScale,
  themeCss,
} from "./index";

const bootSource = readFileSync(
  resolve(import.meta.dirname, "../../../public/boot-appearance.js"),
  "utf8",
);
const root = document.documentElement;

function boot() {
  new Function(bootSource)();
}

beforeEach(() => {
  localStorage.clear();
  setStorageForTests(null);
  resetAppliedForTests();
  for (const name of [...root.getAttributeNames()]) root.removeAttribute(name);
  root.setAttribute("data-theme", "system");
  document.getElementById("pm-color-theme")?.remove();
});

describe("theme CSS", () => {
  it("leaves the default theme empty", () => {
    expect(themeCss("pellmora")).toBe("");
    applyAppearance(normaliseAppearance({}));
    expect(document.getElementById("pm-color-theme")?.textContent).toBe("");
  });

  it("gives Pine in dark mode its dark accent and a lighter hover", () => {
    const css = themeCss("pine");
    const dark = css.split("\n")[1]!;
    expect(dark.startsWith(':root[data-color-theme="pine"][data-theme="dark"]{')).toBe(true);
    expect(dark).toContain("--accent:#6FD3A6;");
    expect(dark).toContain("--accent-on:#0B2620;");
    expect(dark).toContain(`--action-primary-bg-hover:${mix("#6FD3A6", "#FFFFFF", 0.86)};`);
    expect(css.split("\n")[2]).toMatch(/^@media \(prefers-color-scheme: dark\)\{.*"system"/);
  });

  it("draws gradients through the stops and keeps contrast themes without glow", () => {
    expect(themeCss("dusk")).toContain(
      "--hallway-fill:linear-gradient(180deg,#4A1D6A 0%,#2B1B4F 50%,#15182F 100%)",
    );
    expect(themeCss("contrast-night")).toContain("--glow:transparent");
    expect(themeCss("contrast-night")).toContain("--hallway-bg-active:rgba(255,255,255,0.22)");
    expect(themeCss("aurora")).toContain("--hallway-ground:");
  });

  it("mixes channels and writes upper-case hex", () => {
    expect(mix("#6FD3A6", "#FFFFFF", 0.86)).toBe("#83D9B2");
    expect(mix("#000000", "#FFFFFF", 0.5)).toBe("#808080");
  });
});

describe("stored theme CSS on boot", () => {
  const tampered = [
    ["a foreign rule", "body{display:none}"],
    ["an import", '@import "https://evil.example/x.css";'],
    ["a url", ':root[data-color-theme="pine"]{--accent:url(https://evil.example/)}'],
    ["a second rule smuggled in a value", ':root[data-color-theme="pine"]{--a:red}body{--b:1}'],
    ["a plain property", ':root[data-color-theme="pine"]{color:red}'],
    ["an escape", ':root[data-color-theme="pine"]{--a:\\7d body}'],
  ];

  it("accepts every theme the generator writes", () => {
    for (const t of COLOR_THEMES.filter((c) => c.id !== "pellmora")) {
      expect(isGeneratedThemeCss(themeCss(t.id)), t.id).toBe(true);
    }
  });

  it.each(tampered)("refuses %s, here and in the boot script", (_name, css) => {
    expect(isGeneratedThemeCss(css)).toBe(false);
    localStorage.setItem(APPEARANCE_CSS_KEY, css);
    boot();
    expect(document.getElementById("pm-color-theme")).toBeNull();
  });
});

describe("text scale ties", () => {
  it.each([0.9375, 1.0625, 1.1875, 1.4375, 0.8, 2, 1.3])(
    "the settings and the boot script agree on %s",
    (stored) => {
      localStorage.setItem(APPEARANCE_KEY, JSON.stringify({ textScale: stored }));
      root.style.removeProperty("--ts");
      boot();
      const booted = Number(root.style.getPropertyValue("--ts") || "1");
      expect(booted).toBe(readAppearance().textScale);
      expect(booted).toBe(nearestTextScale(stored));
    },
  );

  it("reads 0.9375 as the smaller step", () => {
    expect(nearestTextScale(0.9375)).toBe(0.875);
  });
});

describe("text-size steps", () => {
  it.each([
    [1, 1, 1.125],
    [1.5, 1, 1.5],
    [0.875, -1, 0.875],
    [1.25, -1, 1.125],
    [1.375, 0, 1],
  ] as const)("from %s a step of %s gives %s", (from, step, to) => {
    expect(stepTextScale(from, step)).toBe(to);
  });
});

describe("applying and saving", () => {
  it("sets and removes the root attributes and the text scale", () => {
    applyAppearance(
      normaliseAppearance({ font: "serif", motion: "reduce", contrast: true, textScale: 1.25 }),
    );
    expect(root.dataset).toMatchObject({ font: "serif", motion: "reduce", contrast: "more" });
    expect(root.style.getPropertyValue("--ts")).toBe("1.25");
    applyAppearance(normaliseAppearance({}));
    expect(root.hasAttribute("data-font")).toBe(false);
    expect(root.hasAttribute("data-motion")).toBe(false);
    expect(root.hasAttribute("data-contrast")).toBe(false);
    expect(root.style.getPropertyValue("--ts")).toBe("");
  });

  it("merges a change, stores the CSS and tells listeners", () => {
    const heard = vi.fn();
    window.addEventListener("pellmora:appearance", heard);
    saveAppearance({ colorTheme: "plum" });
    saveAppearance({ textScale: 1.5 });
    window.removeEventListener("pellmora:appearance", heard);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(readAppearance()).toMatchObject({ colorTheme: "plum", textScale: 1.5 });
    expect(localStorage.getItem(APPEARANCE_CSS_KEY)).toBe(themeCss("plum"));
    expect(root.dataset.colorTheme).toBe("plum");
  });

  it("follows changes another window stores", () => {
    const stop = followAppearance();
    localStorage.setItem(APPEARANCE_KEY, JSON.stringify({ density: "compact" }));
    window.dispatchEvent(new StorageEvent("storage", { key: APPEARANCE_KEY }));
    expect(root.dataset.density).toBe("compact");
    stop();
  });
});

describe("motion conditions", () => {
  it.each([
    ["(prefers-reduced-motion: reduce)", "reduce", "all"],
    ["(prefers-reduced-motion: reduce)", "full", "not all"],
    ["(prefers-reduced-motion: no-preference)", "reduce", "not all"],
    ["(prefers-reduced-motion: no-preference)", "full", "all"],
    ["(prefers-reduced-motion: reduce)", "system", "(prefers-reduced-motion: reduce)"],
    ["screen and (prefers-reduced-motion: reduce)", "reduce", "screen and (min-width: 0px)"],
  ] as const)("%s under %s reads %s", (written, motion, expected) => {
    expect(rewriteCondition(written, motion)).toBe(expected);
  });
});

describe("text-size keys", () => {
  const press = (key: string, mods: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent("keydown", { key, ctrlKey: true, cancelable: true, ...mods });
    window.dispatchEvent(event);
    return event;
  };

  it("steps within the range, saves, and always prevents the browser's zoom", () => {
    const stop = installTextSizeKeys(window);
    expect(press("=").defaultPrevented).toBe(true);
    expect(readAppearance().textScale).toBe(1.125);
    saveAppearance({ textScale: 1.5 });
    expect(press("+").defaultPrevented).toBe(true);
    expect(readAppearance().textScale).toBe(1.5);
    press("_");
    expect(readAppearance().textScale).toBe(1.375);
    press("0");
    expect(readAppearance().textScale).toBe(1);
    expect(press("=", { altKey: true }).defaultPrevented).toBe(false);
    expect(press("0", { shiftKey: true }).defaultPrevented).toBe(false);
    stop();
  });
});
