// The recording's clock: time recorded, without the pauses, read from an injected clock.
import { clockDuration } from "../../lib/dates";

export class ClipClock {
  private startedAt: number | null = null;
  private banked = 0;

  constructor(private readonly now: () => number) {}

  get running(): boolean {
    return this.startedAt !== null;
  }

  start(): void {
    if (this.startedAt === null) this.startedAt = this.now();
  }

  pause(): void {
    if (this.startedAt === null) return;
    this.banked += this.now() - this.startedAt;
    this.startedAt = null;
  }

  /** Milliseconds recorded so far. */
  elapsed(): number {
    return this.banked + (this.startedAt === null ? 0 : this.now() - this.startedAt);
  }
}

const LAST_STRETCH_MS = 30_000;

/** "0:12 / 4:35", or "4:10 · 0:25 left" in the last 30 seconds. */
export function timeText(elapsedMs: number, limitMs: number): string {
  const elapsed = clockDuration(Math.floor(Math.max(0, elapsedMs) / 1000));
  const left = limitMs - elapsedMs;
  if (left <= LAST_STRETCH_MS) {
    return `${elapsed} · ${clockDuration(Math.ceil(Math.max(0, left) / 1000))} left`;
  }
  return `${elapsed} / ${clockDuration(Math.floor(limitMs / 1000))}`;
}
