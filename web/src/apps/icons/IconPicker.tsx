import { AppIcon } from "./AppIcon";
import {
  GLYPHS,
  TONES,
  defaultTone,
  iconValue,
  parseIcon,
  toneLabel,
  type GlyphId,
  type Tone,
} from "./icons";
import "./icons.css";

export interface IconPickerProps {
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  /** Names the two groups for assistive technology. */
  label?: string;
}

/**
 * Another glyph keeps a tone the user chose, and otherwise takes that glyph's own tone.
 */
export function pickGlyph(value: string, glyph: GlyphId): string {
  const now = parseIcon(value);
  const tone = now.tone === defaultTone(now.glyph) ? defaultTone(glyph) : now.tone;
  return iconValue({ glyph, tone });
}

export function pickTone(value: string, tone: Tone): string {
  return iconValue({ glyph: parseIcon(value).glyph, tone });
}

/** The glyph grid and the tone row. */
export function IconPicker({ value, onChange, disabled, label = "Icon" }: IconPickerProps) {
  const { glyph, tone } = parseIcon(value);
  return (
    <div className="pm-icon-picker">
      <div className="pm-icon-picker__glyphs" role="radiogroup" aria-label={label}>
        {GLYPHS.map((g) => (
          <button
            key={g.id}
            type="button"
            role="radio"
            className="pm-icon-picker__glyph"
            aria-checked={g.id === glyph}
            aria-label={g.label}
            title={g.label}
            disabled={disabled}
            onClick={() => onChange(pickGlyph(value, g.id))}
          >
            <AppIcon value={iconValue({ glyph: g.id, tone })} size={28} />
          </button>
        ))}
      </div>
      <div className="pm-icon-picker__tones" role="radiogroup" aria-label="Colour">
        {TONES.map((t) => (
          <button
            key={t}
            type="button"
            role="radio"
            className="pm-icon-picker__tone"
            aria-checked={t === tone}
            aria-label={toneLabel(t)}
            title={toneLabel(t)}
            disabled={disabled}
            onClick={() => onChange(pickTone(value, t))}
          >
            <span className="pm-icon-picker__swatch" style={{ background: `var(--avatar-${t})` }} />
          </button>
        ))}
      </div>
    </div>
  );
}
