// When the profile card opens and closes: clicks on anything naming a member, hover over
// mentions and authors, keyboard focus on authors, Escape and presses outside. Kept apart from
// React so the timings can be driven by fake timers against a plain document.

export const HOVER_OPEN_MS = 450;
export const HOVER_CLOSE_MS = 250;

const ATTR = "data-profile-handle";
// Message rows name their author with these; the older `pm-msg__who` is kept as an alias.
const WHO_CLASSES = ["pm-msg__who", "pm-msg__name", "pm-msg__face"];
const WHO = WHO_CLASSES.map((c) => `.${c}[${ATTR}]`).join(", ");
const HOVERS = `.pm-mention[${ATTR}], ${WHO}`;

export interface OpenCard {
  memberId: string;
  /** What opened it; focus goes back there when a pinned card closes. */
  anchor: HTMLElement | null;
  /** Opened by a click (keeps focus, stays until closed) rather than by hover or focus. */
  pinned: boolean;
}

export interface CardControllerOptions {
  /** The member a handle names: a person, or any member when `anyKind` (message authors). */
  resolve: (handle: string, anyKind: boolean) => string | null;
  /** Whether keyboard focus on the element should show (`:focus-visible`). */
  focusVisible?: (el: Element) => boolean;
}

function defaultFocusVisible(el: Element): boolean {
  try {
    return el.matches(":focus-visible");
  } catch {
    return false;
  }
}

const inside = (el: Element | null | undefined, node: unknown) =>
  !!el && node instanceof Node && el.contains(node);

export class CardController {
  private current: OpenCard | null = null;
  private listeners = new Set<() => void>();
  private openTimer: ReturnType<typeof setTimeout> | null = null;
  private pendingAnchor: HTMLElement | null = null;
  private closeTimer: ReturnType<typeof setTimeout> | null = null;
  private returningTo: HTMLElement | null = null;
  /** The card's element while it is shown. */
  card: HTMLElement | null = null;

  constructor(private options: CardControllerOptions) {}

  subscribe = (fn: () => void) => {
    this.listeners.add(fn);
    return () => void this.listeners.delete(fn);
  };

  getSnapshot = () => this.current;

  /** Opens a pinned card; the same anchor of the open card closes it instead. */
  open(memberId: string, anchor: HTMLElement | null): void {
    this.cancelOpen();
    if (anchor && this.current?.anchor === anchor) {
      if (this.current.pinned) this.close(true);
      else this.set({ ...this.current, pinned: true });
      return;
    }
    this.set({ memberId, anchor, pinned: true });
  }

  /** Closes the card; a pinned one hands focus back to its anchor when asked. */
  close(refocus: boolean): void {
    this.cancelOpen();
    const was = this.current;
    if (!was) return;
    this.set(null);
    const anchor = was.anchor;
    if (refocus && was.pinned && anchor?.isConnected) {
      this.returningTo = anchor;
      anchor.focus();
      this.returningTo = null;
    }
  }

  /** Listens on the page; returns the removal. */
  attach(doc: Document): () => void {
    const win = doc.defaultView ?? window;
    const on = <K extends keyof DocumentEventMap>(
      target: Document | Window,
      type: K,
      fn: (e: DocumentEventMap[K]) => void,
      capture = false,
    ) => {
      target.addEventListener(type, fn as EventListener, capture);
      return () => target.removeEventListener(type, fn as EventListener, capture);
    };
    const stops = [
      on(doc, "click", this.onClick),
      on(doc, "pointerover", this.onPointerOver),
      on(doc, "pointerout", this.onPointerOut),
      on(doc, "focusin", this.onFocusIn),
      on(doc, "focusout", this.onFocusOut),
      on(doc, "pointerdown", this.onPointerDown, true),
      // Escape belongs to the card before anything else on the page.
      on(win, "keydown", this.onKeyDown, true),
    ];
    return () => {
      stops.forEach((stop) => stop());
      this.cancelOpen();
      this.cancelClose();
    };
  }

  private set(next: OpenCard | null): void {
    this.cancelClose();
    this.current = next;
    for (const fn of [...this.listeners]) fn();
  }

  private memberOf(el: Element): string | null {
    const handle = el.getAttribute(ATTR)?.trim().toLowerCase();
    if (!handle) return null;
    const anyKind = WHO_CLASSES.some((c) => el.classList.contains(c));
    return this.options.resolve(handle, anyKind);
  }

  private onClick = (e: MouseEvent) => {
    if (e.defaultPrevented || e.button !== 0) return;
    if (e.ctrlKey || e.metaKey || e.shiftKey || e.altKey) return;
    const target = e.target instanceof Element ? e.target : null;
    const anchor = target?.closest<HTMLElement>(`[${ATTR}]`);
    if (!anchor || inside(this.card, anchor)) return;
    const memberId = this.memberOf(anchor);
    if (!memberId) return;
    this.open(memberId, anchor);
  };

  private hoverAnchor(target: EventTarget | null): HTMLElement | null {
    if (!(target instanceof Element)) return null;
    const anchor = target.closest<HTMLElement>(HOVERS);
    if (!anchor || anchor.closest(".pm-editor")) return null;
    return anchor;
  }

  private onPointerOver = (e: PointerEvent) => {
    if (e.pointerType === "touch") return;
    const current = this.current;
    if (current && !current.pinned && inside(this.card, e.target)) {
      this.cancelClose();
      return;
    }
    const anchor = this.hoverAnchor(e.target);
    if (!anchor || current?.pinned) return;
    if (current?.anchor === anchor) {
      this.cancelClose();
      return;
    }
    if (this.pendingAnchor === anchor) return;
    this.cancelOpen();
    this.pendingAnchor = anchor;
    this.openTimer = setTimeout(() => {
      this.openTimer = null;
      this.pendingAnchor = null;
      if (this.current?.pinned || !anchor.isConnected) return;
      const memberId = this.memberOf(anchor);
      if (memberId) this.set({ memberId, anchor, pinned: false });
    }, HOVER_OPEN_MS);
  };

  private onPointerOut = (e: PointerEvent) => {
    const to = e.relatedTarget;
    const pending = this.pendingAnchor;
    if (pending && inside(pending, e.target) && !inside(pending, to)) this.cancelOpen();
    const current = this.current;
    if (!current || current.pinned) return;
    const fromAnchor = inside(current.anchor, e.target) && !inside(current.anchor, to);
    const fromCard = inside(this.card, e.target) && !inside(this.card, to);
    if ((fromAnchor || fromCard) && !inside(this.card, to) && !inside(current.anchor, to)) {
      this.scheduleClose();
    }
  };

  private onFocusIn = (e: FocusEvent) => {
    const el = e.target instanceof HTMLElement ? e.target : null;
    if (!el || !el.matches(WHO) || el === this.returningTo) return;
    if (this.current?.pinned || this.current?.anchor === el) return;
    if (!(this.options.focusVisible ?? defaultFocusVisible)(el)) return;
    const memberId = this.memberOf(el);
    if (memberId) this.set({ memberId, anchor: el, pinned: false });
  };

  private onFocusOut = (e: FocusEvent) => {
    const current = this.current;
    if (!current || current.pinned || current.anchor !== e.target) return;
    if (inside(this.card, e.relatedTarget)) return;
    this.close(false);
  };

  private onPointerDown = (e: PointerEvent) => {
    const current = this.current;
    if (!current || inside(this.card, e.target) || inside(current.anchor, e.target)) return;
    this.close(false);
  };

  private onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== "Escape" || !this.current) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    this.close(true);
  };

  private scheduleClose(): void {
    this.cancelClose();
    this.closeTimer = setTimeout(() => {
      this.closeTimer = null;
      if (this.current && !this.current.pinned) this.set(null);
    }, HOVER_CLOSE_MS);
  }

  private cancelClose(): void {
    if (this.closeTimer) clearTimeout(this.closeTimer);
    this.closeTimer = null;
  }

  private cancelOpen(): void {
    if (this.openTimer) clearTimeout(this.openTimer);
    this.openTimer = null;
    this.pendingAnchor = null;
  }
}
