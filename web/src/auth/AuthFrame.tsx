import { useRef, type ReactNode } from "react";
import { ProductMark, useWidth } from "../ui";
import "./auth.css";

/** The frame switches to two columns from this width. */
export const TWO_COLUMN_WIDTH = 900;
/** Assumed until the frame has been measured. */
const ASSUMED_WIDTH = 1200;

/** The window's drag strip along the top; the title-bar mode on the root decides how it looks. */
export function DragStrip() {
  return (
    <div className="pm-auth-drag" data-drag-strip="">
      <span className="pm-auth-drag__lights" aria-hidden="true">
        <i />
        <i />
        <i />
      </span>
    </div>
  );
}

export function Wordmark({ size }: { size: number }) {
  return (
    <div className="pm-wordmark" style={{ fontSize: size }}>
      Pellmora{" "}
      <span className="pm-wordmark__glyph">
        <ProductMark size={Math.round(size * 0.8)} />
      </span>
    </div>
  );
}

/** The connect and sign-in screens' frame: a dark story column beside the form when there's room. */
export function AuthFrame({ children }: { children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  const wide = useWidth(ref, () => ASSUMED_WIDTH) >= TWO_COLUMN_WIDTH;
  return (
    <div ref={ref} className="pm-auth" data-wide={wide ? "1" : undefined}>
      <DragStrip />
      <div className="pm-auth__columns">
        {wide && (
          <aside className="pm-auth__story">
            <Wordmark size={26} />
            <p className="pm-auth__headline">
              Your team and your agents, <em>in the same rooms.</em>
            </p>
            <p className="pm-auth__footnote">
              Agents run on their owner's computer, with their own Claude Code or Codex. Your server
              never runs a model.
            </p>
          </aside>
        )}
        <main className="pm-auth__main">
          <div className="pm-auth__form">{children}</div>
        </main>
      </div>
    </div>
  );
}
