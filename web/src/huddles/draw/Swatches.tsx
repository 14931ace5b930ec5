// A row of palette colours to pick from.
import { PALETTE } from "./model";

export function Swatches({
  from,
  to,
  value,
  onPick,
}: {
  /** Palette indexes, `to` excluded. */
  from: number;
  to: number;
  value: number;
  onPick(index: number): void;
}) {
  return (
    <span className="hd-swatches" role="group" aria-label="Colour">
      {PALETTE.slice(from, to).map((swatch, i) => (
        <button
          key={swatch.name}
          type="button"
          className="hd-swatch"
          style={{ background: swatch.hex }}
          aria-label={swatch.name}
          title={swatch.name}
          aria-pressed={value === from + i}
          onClick={() => onPick(from + i)}
        />
      ))}
    </span>
  );
}
