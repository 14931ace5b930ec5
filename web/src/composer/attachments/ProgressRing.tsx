import { progressText, type FileProgress } from "../../files/progress";

const RADIUS = 7;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

/** A small ring that fills with a file's share of the upload. */
export function ProgressRing({ progress, size = 18 }: { progress: FileProgress; size?: number }) {
  const text = progressText(progress);
  return (
    <svg
      className={`pm-progress-ring pm-progress-ring--${progress.stage}`}
      width={size}
      height={size}
      viewBox="0 0 18 18"
      role="img"
      aria-label={text}
    >
      <circle className="pm-progress-ring__track" cx="9" cy="9" r={RADIUS} />
      <circle
        className="pm-progress-ring__fill"
        cx="9"
        cy="9"
        r={RADIUS}
        strokeDasharray={CIRCUMFERENCE}
        strokeDashoffset={CIRCUMFERENCE * (1 - progress.share)}
        transform="rotate(-90 9 9)"
      />
    </svg>
  );
}
