import { IconButton } from "../../ui";
import { stepZoom, type ZoomRange } from "./zoom";

export interface ZoomControlsProps {
  zoom: number;
  range: ZoomRange;
  onZoom: (zoom: number) => void;
}

/** Zoom out, the fit button (showing the zoom when not at fit) and zoom in, for a toolbar. */
export function ZoomControls({ zoom, range, onZoom }: ZoomControlsProps) {
  return (
    <>
      <IconButton
        icon="zoom-out"
        label="Zoom out"
        size="sm"
        disabled={zoom <= range.min}
        onClick={() => onZoom(stepZoom(zoom, -1, range))}
      />
      <button type="button" className="pm-viewer__fit" onClick={() => onZoom(1)}>
        {zoom === 1 ? "Fit" : `${Math.round(zoom * 100)}%`}
      </button>
      <IconButton
        icon="zoom-in"
        label="Zoom in"
        size="sm"
        disabled={zoom >= range.max}
        onClick={() => onZoom(stepZoom(zoom, 1, range))}
      />
    </>
  );
}
