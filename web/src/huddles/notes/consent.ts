// Whether the sharer has been told that their screen goes into the notes, and whether they
// kept it out. One record per share (the local screen track), so a new share asks again.
export const FIRST_LOOK_MS = 4000;

interface Share {
  /** When the notice first showed; pictures wait until it has been up a while. */
  shownAt: number | null;
  out: boolean;
}

export class ScreenConsent {
  private shares = new Map<string, Share>();
  private listeners = new Set<() => void>();
  private version = 0;

  constructor(private readonly now: () => number = Date.now) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Changes whenever any share's record does. */
  snapshot = (): number => this.version;

  /** The notice is on screen for this share. */
  shown(sid: string): void {
    const share = this.shares.get(sid);
    if (share?.shownAt != null) return;
    this.shares.set(sid, { out: share?.out ?? false, shownAt: this.now() });
    this.changed();
  }

  isOut(sid: string): boolean {
    return this.shares.get(sid)?.out ?? false;
  }

  setOut(sid: string, out: boolean): void {
    const share = this.shares.get(sid) ?? { shownAt: null, out: false };
    if (share.out === out) return;
    this.shares.set(sid, { ...share, out });
    this.changed();
  }

  /** When the notice for this share first showed, or null. */
  shownAt(sid: string): number | null {
    return this.shares.get(sid)?.shownAt ?? null;
  }

  /** A picture of this share may be looked at: told a while ago and not kept out. */
  mayLook(sid: string): boolean {
    const share = this.shares.get(sid);
    if (!share || share.out || share.shownAt === null) return false;
    return this.now() - share.shownAt >= FIRST_LOOK_MS;
  }

  private changed(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}
