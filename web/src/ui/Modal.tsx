import {
  createContext,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { IconButton } from "./Button";
import { usePopoutDocument } from "./popout";

// Open modals with their nesting depth and opening order: only the innermost (deepest, then
// latest) answers Escape. Children mount before parents, so order alone cannot tell.
const openModals: { id: string; depth: number; seq: number }[] = [];
let openSeq = 0;
const ModalDepth = createContext(0);

function isInnermost(id: string): boolean {
  const me = openModals.find((m) => m.id === id);
  return (
    !!me && openModals.every((m) => m.depth < me.depth || (m.depth === me.depth && m.seq <= me.seq))
  );
}

/** Whether Escape belongs to something else: an own-escape area or an open menu or pop-up. */
export function escapeIsTaken(event: KeyboardEvent, doc: Document): boolean {
  const target = event.target as Element | null;
  if (target && typeof target.closest === "function" && target.closest("[data-own-escape]")) {
    return true;
  }
  return !!doc.querySelector(".pm-select-menu, .pm-date-pop");
}

export interface ModalProps {
  onClose: () => void;
  header?: ReactNode;
  /** Pixels; default 680. */
  width?: number;
  /** Places the scrim inside the nearest positioned container instead of the window. */
  inline?: boolean;
  footer?: ReactNode;
  children?: ReactNode;
  className?: string;
  /** Accessible name when the header is not plain text. */
  label?: string;
  /** False keeps the dialog open on a press outside it (work a stray click mustn't lose). */
  closeOnScrim?: boolean;
}

export function Modal({
  onClose,
  header,
  width = 680,
  inline,
  footer,
  children,
  className,
  label,
  closeOnScrim = true,
}: ModalProps) {
  const { doc, win } = usePopoutDocument();
  const depth = useContext(ModalDepth) + 1;
  const id = useId();
  const dialogRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  // Before the dialog's first paint: a dialog that arrives with a lazy chunk renders outside
  // any input event, and a plain effect would leave a key pressed as it shows to the page.
  useLayoutEffect(() => {
    openModals.push({ id, depth, seq: ++openSeq });
    const returnTo = doc.activeElement as HTMLElement | null;
    dialogRef.current?.focus();
    // Capture phase on the window: runs before handlers further down the page.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !isInnermost(id)) return;
      if (escapeIsTaken(event, doc)) return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    win.addEventListener("keydown", onKey, true);
    return () => {
      win.removeEventListener("keydown", onKey, true);
      const at = openModals.findIndex((m) => m.id === id);
      if (at >= 0) openModals.splice(at, 1);
      returnTo?.focus?.();
    };
  }, [doc, win, id, depth]);

  const titleId = `${id}-title`;
  const scrim = (
    <div
      className={`pm-modal-scrim${inline ? " pm-modal-scrim--inline" : ""}`}
      onPointerDown={(e) => {
        if (closeOnScrim && e.target === e.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogRef}
        className={`pm-modal${className ? ` ${className}` : ""}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={header && !label ? titleId : undefined}
        aria-label={label}
        tabIndex={-1}
        style={{ width, maxWidth: "calc(100% - 32px)" }}
      >
        <div className="pm-modal__header">
          <div className="pm-modal__title" id={titleId}>
            {header}
          </div>
          <IconButton icon="x" label="Close" onClick={onClose} />
        </div>
        <div className="pm-modal__body">
          <ModalDepth.Provider value={depth}>{children}</ModalDepth.Provider>
        </div>
        {footer && <div className="pm-modal__footer">{footer}</div>}
      </div>
    </div>
  );
  return inline ? scrim : createPortal(scrim, doc.body);
}
