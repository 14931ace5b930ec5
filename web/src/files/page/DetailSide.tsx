import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { FileRecord } from "../../messages";
import { SidePanelColumn } from "../../shell/sidePanel";
import { FileDetailPanel } from "../detail";

export interface DetailSideProps {
  /** The selected file; its detail shows beside the page, or over it when compact. */
  file: FileRecord | null;
  compact: boolean;
  onClose: () => void;
  children: ReactNode;
}

/** The page with the selected file's detail panel in the side-panel place the layout uses. */
export function DetailSide({ file, compact, onClose, children }: DetailSideProps) {
  const frame = useRef<HTMLDivElement>(null);
  const left = useFrameLeft(frame, compact && !!file);
  return (
    <div className="pm-library-frame" ref={frame}>
      {/* The panel measures its room from the frame's first child: this edge at the frame's
          left keeps 360 px of the page beside a docked panel. */}
      <span className="pm-library-frame__edge" aria-hidden="true" />
      {children}
      {file && (
        <SidePanelColumn overlay={compact} layout={frame} mainLeft={left} onClose={onClose}>
          <FileDetailPanel key={file.id} file={file} onClose={onClose} overlay={compact} />
        </SidePanelColumn>
      )}
    </div>
  );
}

/** Where the frame starts in the window: the layer over the page starts there too. */
function useFrameLeft(frame: React.RefObject<HTMLElement | null>, active: boolean): number {
  const [left, setLeft] = useState(0);
  useLayoutEffect(() => {
    const el = frame.current;
    if (!active || !el) return;
    const measure = () => setLeft(el.getBoundingClientRect().left);
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [frame, active]);
  return left;
}
