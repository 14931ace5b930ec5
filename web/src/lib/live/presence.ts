// Presence: whether the user is at this computer ("available": some input in the last ten
// minutes) and looking at the page ("active").
import type { PageEnv } from "./page";

export const AWAY_AFTER_MS = 600_000;
export const PRESENCE_EVERY_MS = 25_000;

const INPUTS = ["pointermove", "pointerdown", "keydown", "wheel", "touchstart"] as const;
const WINDOW_STATES = ["focus", "blur", "visibilitychange"] as const;

export interface PresenceFrame {
  type: "presence";
  client: "desktop";
  active: boolean;
  available: boolean;
}

/** The last input time, shared by every tracker of one channel. */
export interface InputClock {
  lastInput: number;
}

export function presenceNow(page: PageEnv, clock: InputClock): PresenceFrame {
  const available = page.now() - clock.lastInput < AWAY_AFTER_MS;
  return {
    type: "presence",
    client: "desktop",
    active: available && page.visible() && page.focused(),
    available,
  };
}

/** Sends presence while one socket is connected: at start, on change, and every 25 s. */
export class PresenceTracker {
  private last: PresenceFrame | null = null;
  private stops: (() => void)[] = [];

  constructor(
    private page: PageEnv,
    private clock: InputClock,
    private send: (frame: PresenceFrame) => void,
  ) {}

  start(): void {
    const looking = () => this.page.visible() && this.page.focused();
    for (const type of INPUTS) {
      this.stops.push(
        this.page.listen(
          type,
          () => {
            if (looking()) this.clock.lastInput = this.page.now();
          },
          { passive: true },
        ),
      );
    }
    for (const type of WINDOW_STATES) {
      this.stops.push(
        this.page.listen(type, () => {
          if (looking()) this.clock.lastInput = this.page.now();
          this.evaluate(false);
        }),
      );
    }
    const timer = this.page.setInterval(() => this.evaluate(true), PRESENCE_EVERY_MS);
    this.stops.push(() => this.page.clearInterval(timer));
    this.evaluate(true);
  }

  stop(): void {
    for (const stop of this.stops.splice(0)) stop();
  }

  private evaluate(always: boolean): void {
    const frame = presenceNow(this.page, this.clock);
    const same =
      this.last && this.last.active === frame.active && this.last.available === frame.available;
    if (!always && same) return;
    this.last = frame;
    this.send(frame);
  }
}
