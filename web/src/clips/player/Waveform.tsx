import { useRef, type PointerEvent } from "react";
import { clockDuration } from "../../lib/dates";
import { useWidth } from "../../ui";
import { barCount } from "../rules";
import { playedBars, waveformBars } from "./rules";

export interface WaveformProps {
  values: readonly number[] | null | undefined;
  /** Seconds. */
  length: number;
  position: number;
  onSeek(seconds: number): void;
}

/** The clip's waveform; pressing or dragging on it moves the play position. */
export function Waveform({ values, length, position, onSeek }: WaveformProps) {
  const ref = useRef<HTMLDivElement>(null);
  // Only the number of bars that fit matters: a resize that keeps it renders nothing.
  const count = useWidth(ref, () => barCount(240), barCount);
  const bars = waveformBars(values, count);
  const played = playedBars(bars.length, position, length);
  const dragging = useRef(false);

  const seekAt = (e: PointerEvent<HTMLDivElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    onSeek((Math.max(0, Math.min(1, (e.clientX - box.left) / box.width)) || 0) * length);
  };

  return (
    <div
      ref={ref}
      className="pm-clip-wave"
      role="slider"
      tabIndex={0}
      aria-label="Position"
      aria-valuemin={0}
      aria-valuemax={Math.round(length)}
      aria-valuenow={Math.round(position)}
      aria-valuetext={`${clockDuration(Math.floor(position))} of ${clockDuration(length)}`}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        dragging.current = true;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        seekAt(e);
      }}
      onPointerMove={(e) => {
        if (dragging.current) seekAt(e);
      }}
      onPointerUp={() => (dragging.current = false)}
      onPointerCancel={() => (dragging.current = false)}
    >
      {bars.map((h, i) => (
        <span
          key={i}
          className="pm-clip-wave__bar"
          data-played={i < played || undefined}
          style={{ height: `${h}%` }}
        />
      ))}
    </div>
  );
}
