// The colour themes: sidebar and accent colours for light and dark.
import type { ColorThemeId } from "./settings";

export interface AccentSet {
  accent: string;
  on: string;
  link: string;
}

export interface ColorTheme {
  id: ColorThemeId;
  name: string;
  group: "classic" | "solid" | "contrast" | "gradient";
  stops: string[];
  sidebarAccent: string;
  sidebarAccentOn: string;
  light: AccentSet;
  dark: AccentSet;
  textLevels?: [number, number, number];
  active?: number;
  ground?: string;
}

const t = (
  id: ColorThemeId,
  name: string,
  group: ColorTheme["group"],
  stops: string[],
  sidebar: [string, string],
  light: [string, string, string],
  dark: [string, string, string],
  extra: Partial<ColorTheme> = {},
): ColorTheme => ({
  id,
  name,
  group,
  stops,
  sidebarAccent: sidebar[0],
  sidebarAccentOn: sidebar[1],
  light: { accent: light[0], on: light[1], link: light[2] },
  dark: { accent: dark[0], on: dark[1], link: dark[2] },
  ...extra,
});

export const COLOR_THEMES: readonly ColorTheme[] = [
  t(
    "pellmora",
    "Pellmora",
    "classic",
    ["#1B1A17"],
    ["#C6E84B", "#131210"],
    ["#1B1A17", "#FCFBF8", "#1B5FD0"],
    ["#FCFBF8", "#131210", "#6DB3FF"],
  ),
  t(
    "plum",
    "Plum",
    "solid",
    ["#3D1F42"],
    ["#F2B8EC", "#2A0F2E"],
    ["#7B2D80", "#FFFFFF", "#86308C"],
    ["#E5A8E8", "#1E0B21", "#E9B2EC"],
  ),
  t(
    "pine",
    "Pine",
    "solid",
    ["#123A31"],
    ["#7FE0B5", "#0B2620"],
    ["#17694F", "#FFFFFF", "#12674D"],
    ["#6FD3A6", "#0B2620", "#7FDDB4"],
  ),
  t(
    "harbor",
    "Harbor",
    "solid",
    ["#14294A"],
    ["#8CCBFF", "#0B1A33"],
    ["#1D5FC4", "#FFFFFF", "#1B5FD0"],
    ["#79B8FF", "#0B1A33", "#8CC4FF"],
  ),
  t(
    "clay",
    "Clay",
    "solid",
    ["#4A231A"],
    ["#FFB48C", "#2E120B"],
    ["#A8401C", "#FFFFFF", "#A13D1A"],
    ["#F59B72", "#2E120B", "#F7AA85"],
  ),
  t(
    "slate",
    "Slate",
    "solid",
    ["#2A3038"],
    ["#B4BEFF", "#1A1F33"],
    ["#4A55C8", "#FFFFFF", "#3F4BC0"],
    ["#A3ADFF", "#1A1F33", "#B0B9FF"],
  ),
  t(
    "contrast-night",
    "Night contrast",
    "contrast",
    ["#000000"],
    ["#FFE14D", "#000000"],
    ["#000000", "#FFFFFF", "#0A3BA8"],
    ["#FFE14D", "#000000", "#9CD0FF"],
    { textLevels: [1, 0.9, 0.8], active: 0.22 },
  ),
  t(
    "contrast-ocean",
    "Ocean contrast",
    "contrast",
    ["#001A3D"],
    ["#5CF2FF", "#001A3D"],
    ["#00367A", "#FFFFFF", "#00367A"],
    ["#5CF2FF", "#001A3D", "#7FEAFF"],
    { textLevels: [1, 0.92, 0.82], active: 0.2 },
  ),
  t(
    "dusk",
    "Dusk",
    "gradient",
    ["#4A1D6A", "#2B1B4F", "#15182F"],
    ["#FFB870", "#2B1405"],
    ["#6A2E9A", "#FFFFFF", "#6A2E9A"],
    ["#D3A8FF", "#1D0B33", "#D9B6FF"],
  ),
  t(
    "aurora",
    "Aurora",
    "gradient",
    ["#0F3A3F", "#121A33", "#0A0E19"],
    ["#7A91FF", "#0B1020"],
    ["#3B55D9", "#FFFFFF", "#3651D0"],
    ["#7A91FF", "#0B1020", "#A9B8FF"],
    {
      ground:
        "radial-gradient(120% 60% at 0% 0%,rgba(45,170,160,.35),transparent 60%),radial-gradient(110% 55% at 100% 0%,rgba(130,90,220,.3),transparent 60%),radial-gradient(120% 60% at 50% 100%,rgba(60,100,230,.3),transparent 65%),linear-gradient(180deg,#0F3A3F 0%,#0A0E19 100%)",
    },
  ),
  t(
    "sunset",
    "Sunset",
    "gradient",
    ["#7E2938", "#4F1F4F", "#241634"],
    ["#FFC58F", "#3A1405"],
    ["#A3304A", "#FFFFFF", "#A3304A"],
    ["#FF9DAE", "#33101A", "#FFB0BE"],
    { textLevels: [0.94, 0.84, 0.74] },
  ),
];

export function colorTheme(id: string): ColorTheme {
  return COLOR_THEMES.find((c) => c.id === id) ?? COLOR_THEMES[0]!;
}
