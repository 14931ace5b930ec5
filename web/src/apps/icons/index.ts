export { AppIcon, appIconLabel } from "./AppIcon";
export type { AppIconProps } from "./AppIcon";
export { IconPicker, pickGlyph, pickTone } from "./IconPicker";
export type { IconPickerProps } from "./IconPicker";
export { GLYPHS, TONES, defaultTone, glyphLabel, iconValue, parseIcon, toneLabel } from "./icons";
export type { GlyphId, ParsedIcon, Tone } from "./icons";
