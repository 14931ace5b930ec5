import { useEffect, useId, useState } from "react";
import { Field } from "../ui";
import {
  COLOR_THEMES,
  THEME_KEY,
  readTheme,
  saveAppearance,
  setTheme,
  type ColorTheme,
  type FontWeight,
  type ThemeChoice,
} from "../lib/appearance";
import { SIDEBAR_WIDTH_KEY, readStored, writeStored } from "../lib/storageKeys";
import { sendBus } from "../shell/bus";
import { CODE_FONTS, FONTS, SIDEBAR_PRESETS, WEIGHT_LABELS } from "./catalogue";
import { FontPicker } from "./FontPicker";
import { Group, PageFrame, RadioRow } from "./parts";
import { useAppearance } from "./useAppearance";
import "./look.css";

const THEME_GROUPS: { title: string; groups: ColorTheme["group"][] }[] = [
  { title: "Solid", groups: ["classic", "solid"] },
  { title: "Gradients", groups: ["gradient"] },
  { title: "High contrast", groups: ["contrast"] },
];

function useColourMode(): [ThemeChoice, (c: ThemeChoice) => void] {
  const [mode, setMode] = useState(readTheme);
  useEffect(() => {
    const onStorage = (e: StorageEvent) => {
      if (e.key === THEME_KEY || e.key === null) setMode(readTheme());
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  }, []);
  return [
    mode,
    (c) => {
      setTheme(c);
      setMode(c);
    },
  ];
}

function darkInEffect(mode: ThemeChoice): boolean {
  if (mode !== "system") return mode === "dark";
  return window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}

function Swatch({ theme, dark }: { theme: ColorTheme; dark: boolean }) {
  const set = dark ? theme.dark : theme.light;
  const n = theme.stops.length;
  const fill =
    n === 1
      ? theme.stops[0]
      : `linear-gradient(180deg,${theme.stops.map((s, i) => `${s} ${Math.round((i / (n - 1)) * 100)}%`).join(",")})`;
  return (
    <span className="pm-look__swatch" data-dark={dark ? "1" : undefined} aria-hidden>
      <span className="pm-look__swatch-side" style={{ background: fill }}>
        <i />
        <i style={{ background: theme.sidebarAccent }} />
        <i />
      </span>
      <span className="pm-look__swatch-room">
        <span style={{ color: set.link }}>@you</span>
        <span className="pm-look__swatch-send" style={{ background: set.accent, color: set.on }}>
          Send
        </span>
      </span>
    </span>
  );
}

/** "Appearance": fonts, weight, light or dark, the colour theme and the sidebar width. */
export function AppearancePage() {
  const s = useAppearance();
  const [mode, setMode] = useColourMode();
  const themeGroupId = useId();
  const [width, setWidth] = useState(() => Number(readStored(SIDEBAR_WIDTH_KEY) ?? 248));
  const font = FONTS.find((f) => f.id === s.font)!;
  const codeFont = CODE_FONTS.find((f) => f.id === s.codeFont)!;
  const theme = COLOR_THEMES.find((t) => t.id === s.colorTheme)!;
  const dark = darkInEffect(mode);
  const changed =
    s.font !== "app" ||
    s.codeFont !== "app" ||
    s.fontWeight !== "regular" ||
    s.colorTheme !== "pellmora";
  return (
    <PageFrame
      title="Appearance"
      lead="The font, light or dark, and Pellmora's colours on this computer. Every change shows in the window beside it, and everywhere at once."
      changed={changed}
      onReset={() =>
        saveAppearance({
          font: "app",
          codeFont: "app",
          fontWeight: "regular",
          colorTheme: "pellmora",
        })
      }
    >
      <Group
        title="Font"
        lead="One font for everything you read and write in Pellmora, and one for code."
      >
        <Field label="Font" hint={`${font.detail}.`}>
          <FontPicker
            label="Font"
            choices={FONTS}
            value={s.font}
            onChange={(font) => saveAppearance({ font })}
          />
        </Field>
        <Field label="Code font" hint={`${codeFont.detail}.`}>
          <FontPicker
            label="Code font"
            choices={CODE_FONTS}
            value={s.codeFont}
            onChange={(codeFont) => saveAppearance({ codeFont })}
          />
        </Field>
        <RadioRow<FontWeight>
          label="Weight"
          hint={`How heavy ${font.label} is drawn, everywhere. Medium or Bold helps a font that reads thin.`}
          options={(Object.keys(WEIGHT_LABELS) as FontWeight[]).map((id) => ({
            id,
            label: WEIGHT_LABELS[id],
          }))}
          value={s.fontWeight}
          onChange={(fontWeight) => saveAppearance({ fontWeight })}
        />
      </Group>
      <Group
        title="Colour mode"
        lead="Pick light or dark, or follow your computer. Every theme has both."
      >
        <RadioRow<ThemeChoice>
          label="Colour mode"
          labelHidden
          options={[
            { id: "light", label: "Light" },
            { id: "dark", label: "Dark" },
            { id: "system", label: "System" },
          ]}
          value={mode}
          onChange={setMode}
        />
      </Group>
      <Group
        title="Theme"
        lead={`The sidebar's colours and the accent on buttons, links and what you've picked. Now: ${theme.name}.`}
      >
        {THEME_GROUPS.map((g, i) => (
          <div key={g.title} className="pm-look__theme-group">
            <h3 className="pm-look__theme-group-title" id={`${themeGroupId}-${i}`}>
              {g.title}
            </h3>
            <div
              className="pm-look__themes"
              role="radiogroup"
              aria-labelledby={`${themeGroupId}-${i}`}
            >
              {COLOR_THEMES.filter((t) => g.groups.includes(t.group)).map((t) => (
                <button
                  key={t.id}
                  type="button"
                  role="radio"
                  aria-checked={t.id === s.colorTheme}
                  aria-label={t.name}
                  className="pm-look__theme"
                  onClick={() => saveAppearance({ colorTheme: t.id })}
                >
                  <Swatch theme={t} dark={dark} />
                  <span>{t.name}</span>
                </button>
              ))}
            </div>
          </div>
        ))}
      </Group>
      <Group
        title="Sidebar"
        lead="How wide the sidebar opens. You can still drag its edge to any width."
      >
        <RadioRow
          label="Sidebar width"
          options={SIDEBAR_PRESETS.map((p) => ({ id: p.id, label: p.label }))}
          value={SIDEBAR_PRESETS.find((p) => p.width === width)?.id ?? null}
          onChange={(id) => {
            const w = SIDEBAR_PRESETS.find((p) => p.id === id)!.width;
            writeStored(SIDEBAR_WIDTH_KEY, String(w));
            setWidth(w);
            sendBus("pellmora:sidebar-width");
          }}
        />
      </Group>
    </PageFrame>
  );
}
