import { Icon, Toggle } from "../ui";
import { TEXT_SCALES, saveAppearance, textScalePercent, type Motion } from "../lib/appearance";
import { MOTION_LABELS, PRESETS, currentPreset } from "./catalogue";
import { Group, PageFrame, RadioRow } from "./parts";
import { useAppearance } from "./useAppearance";
import "./look.css";

/** The six text sizes as a slider between a small and a large "Aa", and a button per step. */
function TextSize({ value }: { value: number }) {
  const at = Math.max(0, TEXT_SCALES.indexOf(value as (typeof TEXT_SCALES)[number]));
  const percent = textScalePercent(value);
  const save = (i: number) => saveAppearance({ textScale: TEXT_SCALES[i]! });
  return (
    <div className="pm-look__row">
      <div className="pm-look__row-label">
        <span>Text size</span>
        <span className="pm-look__hint">{percent} · text only, layout stays</span>
      </div>
      <div className="pm-look__size">
        <span className="pm-look__aa" data-size="small" aria-hidden>
          Aa
        </span>
        <input
          type="range"
          min={0}
          max={TEXT_SCALES.length - 1}
          step={1}
          value={at}
          aria-label="Text size"
          aria-valuetext={percent}
          onChange={(e) => save(Number(e.target.value))}
        />
        <span className="pm-look__aa" data-size="large" aria-hidden>
          Aa
        </span>
      </div>
      <div className="pm-look__radios" role="group" aria-label="Text size steps">
        {TEXT_SCALES.map((t, i) => (
          <button
            key={t}
            type="button"
            className="pm-look__radio"
            aria-pressed={i === at}
            onClick={() => save(i)}
          >
            {textScalePercent(t)}
          </button>
        ))}
      </div>
    </div>
  );
}

/** "Make Pellmora easy on your eyes": presets, text size, motion, contrast. */
export function AccessibilityPage() {
  const s = useAppearance();
  const preset = currentPreset(s);
  const defaults = PRESETS[0]!.settings;
  return (
    <PageFrame
      title="Make Pellmora easy on your eyes"
      lead="Text, spacing, motion and contrast on this computer. Start from one of these, then adjust anything below."
      changed={preset !== "default" || s.density === "compact"}
      onReset={() => saveAppearance({ ...defaults, density: "comfortable" })}
    >
      <div className="pm-look__presets" role="radiogroup" aria-label="Starting points">
        {PRESETS.map((p) => (
          <button
            key={p.id}
            type="button"
            role="radio"
            aria-checked={preset === p.id}
            className="pm-look__preset"
            onClick={() => saveAppearance({ ...p.settings })}
          >
            <Icon name={p.icon} size={18} />
            <span className="pm-look__preset-label">{p.label}</span>
            <span className="pm-look__hint">{p.detail}</span>
          </button>
        ))}
      </div>
      <Group
        title="Reading"
        lead="How big everything is. The font and its spacing are in Appearance and Messages & media."
      >
        <TextSize value={s.textScale} />
      </Group>
      <Group
        title="Clarity and motion"
        lead="Make edges, links and focus easier to see, and keep things still."
      >
        <RadioRow<Motion>
          label="Motion"
          hint="Sync with system follows your computer's Reduce motion"
          options={(Object.keys(MOTION_LABELS) as Motion[]).map((id) => ({
            id,
            label: MOTION_LABELS[id],
          }))}
          value={s.motion}
          onChange={(motion) => saveAppearance({ motion })}
        />
        <Toggle
          label="Increase contrast"
          detail="Firmer secondary text and dividers, sidebar included."
          checked={s.contrast}
          onChange={(contrast) => saveAppearance({ contrast })}
        />
        <Toggle
          label="Underline links"
          detail="Links in messages are underlined, not only coloured."
          checked={s.underlineLinks}
          onChange={(underlineLinks) => saveAppearance({ underlineLinks })}
        />
        <Toggle
          label="Always show focus rings"
          detail="A solid outline on whatever has keyboard focus."
          checked={s.focusRings}
          onChange={(focusRings) => saveAppearance({ focusRings })}
        />
      </Group>
    </PageFrame>
  );
}
