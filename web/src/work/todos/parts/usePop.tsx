// A pop-over anchored to a control, in a portal, closed by Escape or a press outside.
import { useMemo, useRef, type HTMLAttributes, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { usePopoutDocument } from "../../../ui";
import { placementStyle, usePopupPlacement, usePopupState } from "../../../ui/popup";

const POP_Z = 1000;

export function usePop(sizing: { maxHeight: number; flipBelow: number; minWidth: number }) {
  const { doc } = usePopoutDocument();
  const anchor = useRef<HTMLDivElement>(null);
  // Closing gives the focus back to the button that opened it, inside the anchor.
  const trigger = useMemo(
    () => ({
      get current() {
        return anchor.current?.querySelector("button") ?? null;
      },
    }),
    [],
  );
  const { open, setOpen, popRef, close } = usePopupState(anchor, trigger);
  const place = usePopupPlacement(anchor, open, sizing);
  const portal = (attrs: HTMLAttributes<HTMLDivElement>, children: ReactNode) =>
    open
      ? createPortal(
          <div
            {...attrs}
            ref={popRef}
            style={placementStyle(place, POP_Z)}
            onKeyDown={(e) => {
              if (e.key !== "Escape") return;
              e.stopPropagation();
              close(true);
            }}
          >
            {children}
          </div>,
          doc.body,
        )
      : null;
  return { anchor, open, setOpen, close, portal };
}
