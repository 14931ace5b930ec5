// Texts of a card that stop after a few lines, with "Show more"/"Show less" only when cut.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { watchHeight } from "../row/heights";
import { useRowState } from "../row/rowState";

interface ClampProps {
  /** Lines shown while closed. */
  lines: number;
  /** Names this clamp among its message's, so an open one stays open when the row comes back. */
  name: string;
  messageId?: string;
  className?: string;
  children: ReactNode;
}

function MoreToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <button type="button" className="pm-evcard__more" aria-expanded={open} onClick={onToggle}>
      {open ? "Show less" : "Show more"}
    </button>
  );
}

/**
 * Content held to `lines` lines. Whether it is cut comes from the shared resize observer (the
 * box's height against its content's), never from a layout read of ours: cards sit in long lists.
 */
export function Clamp({ lines, name, messageId, className, children }: ClampProps) {
  const [open, setOpen] = useRowState(messageId, `clamp:${name}`, false);
  const box = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  // The box's closed height; null until seen closed (a clamp that comes back open was cut).
  const [limit, setLimit] = useState<number | null>(null);
  const [height, setHeight] = useState(0);
  const openRef = useRef(open);
  openRef.current = open;

  useLayoutEffect(() => {
    const boxEl = box.current;
    const contentEl = content.current;
    if (!boxEl || !contentEl) return;
    const stopBox = watchHeight(boxEl, (h) => {
      if (!openRef.current) setLimit(h);
    });
    const stopContent = watchHeight(contentEl, setHeight);
    return () => {
      stopBox();
      stopContent();
    };
  }, []);

  const cut = limit === null ? open : height > limit + 1;
  return (
    <div className={className}>
      <div
        ref={box}
        className="pm-evcard__clamp"
        data-open={open || undefined}
        style={{ "--clamp-lines": lines } as React.CSSProperties}
      >
        <div ref={content}>{children}</div>
      </div>
      {cut && <MoreToggle open={open} onToggle={() => setOpen((o) => !o)} />}
    </div>
  );
}

/** Code held to its last `lines` lines. */
export function TailClamp({
  code,
  lines,
  name,
  messageId,
}: {
  code: string;
  lines: number;
  name: string;
  messageId?: string;
}) {
  const [open, setOpen] = useRowState(messageId, `clamp:${name}`, false);
  const all = code.replace(/\n$/, "").split("\n");
  const shown = open ? all : all.slice(-lines);
  return (
    <div className="pm-evcard__code">
      <pre>
        <code>{shown.join("\n")}</code>
      </pre>
      {all.length > lines && <MoreToggle open={open} onToggle={() => setOpen((o) => !o)} />}
    </div>
  );
}
