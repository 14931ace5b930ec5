// Seen marks for Activity: an unread row counts as seen once enough of it has stayed in view
// for SEEN_MS while the window has focus and is shown. Blur or a hidden page stops the clocks;
// focus starts them again from the beginning.
import type { PageEnv } from "../../lib/live/page";
import { SEEN_MS, SEEN_PX, seenEnough } from "./scroll";

interface Watched {
  element: HTMLElement;
  observer: IntersectionObserver;
  timer: unknown;
  inView: boolean;
}

export class SeenMarks {
  private watched = new Map<string, Watched>();
  private reported = new Set<string>();
  private stops: (() => void)[] = [];

  constructor(
    private page: PageEnv,
    private root: () => HTMLElement | null,
    private report: (id: string) => void,
  ) {
    const restart = () => this.restart();
    this.stops.push(
      page.listen("focus", restart),
      page.listen("blur", restart),
      page.listen("visibilitychange", restart),
    );
  }

  private get active(): boolean {
    return this.page.focused() && this.page.visible();
  }

  /** Watches the rows of the ids still unread; stops watching the others. */
  sync(ids: ReadonlySet<string>, rowOf: (id: string) => HTMLElement | undefined): void {
    if (typeof IntersectionObserver === "undefined") return;
    for (const [id, w] of this.watched) {
      const element = rowOf(id);
      if (!ids.has(id) || element !== w.element) this.unwatch(id);
    }
    for (const id of ids) {
      if (this.reported.has(id) || this.watched.has(id)) continue;
      const element = rowOf(id);
      if (element) this.watch(id, element);
    }
  }

  private watch(id: string, element: HTMLElement): void {
    const height = element.getBoundingClientRect().height;
    // One observer a row: its threshold is exactly the share that makes SEEN_PX of it.
    const share = height > SEEN_PX ? SEEN_PX / height : 1;
    const observer = new IntersectionObserver(
      (entries) => {
        const entry = entries[entries.length - 1];
        if (!entry) return;
        const inView =
          entry.isIntersecting &&
          seenEnough(entry.intersectionRect.height, entry.boundingClientRect.height);
        this.change(id, inView);
      },
      { root: this.root(), threshold: [0, share] },
    );
    this.watched.set(id, { element, observer, timer: null, inView: false });
    observer.observe(element);
  }

  private unwatch(id: string): void {
    const w = this.watched.get(id);
    if (!w) return;
    w.observer.disconnect();
    if (w.timer !== null) this.page.clearTimeout(w.timer);
    this.watched.delete(id);
  }

  private change(id: string, inView: boolean): void {
    const w = this.watched.get(id);
    if (!w) return;
    w.inView = inView;
    this.arm(id, w);
  }

  private arm(id: string, w: Watched): void {
    if (w.timer !== null) {
      this.page.clearTimeout(w.timer);
      w.timer = null;
    }
    if (!w.inView || !this.active) return;
    w.timer = this.page.setTimeout(() => {
      w.timer = null;
      if (!this.active) return;
      this.reported.add(id);
      this.unwatch(id);
      this.report(id);
    }, SEEN_MS);
  }

  /** Focus or visibility changed: every clock stops, and starts afresh when both hold. */
  private restart(): void {
    for (const [id, w] of this.watched) this.arm(id, w);
  }

  dispose(): void {
    for (const id of [...this.watched.keys()]) this.unwatch(id);
    for (const stop of this.stops.splice(0)) stop();
  }
}
