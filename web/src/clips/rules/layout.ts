// Geometry of what the recorder draws: the screen with a camera bubble, and the poster.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The canvas of a screen + camera recording when there is no profile. */
export const COMPOSITE_FALLBACK = { width: 1280, height: 720 };

/** `source` scaled to fit inside `frame`, centred. */
export function fitInside(
  source: { width: number; height: number },
  frame: { width: number; height: number },
): Rect {
  if (source.width <= 0 || source.height <= 0) return { x: 0, y: 0, width: 0, height: 0 };
  const scale = Math.min(frame.width / source.width, frame.height / source.height);
  const width = source.width * scale;
  const height = source.height * scale;
  return { x: (frame.width - width) / 2, y: (frame.height - height) / 2, width, height };
}

/** The camera bubble: a circle at the lower left, its size and margin from the canvas height. */
export function bubbleRect(canvas: { width: number; height: number }): Rect {
  const size = Math.round(canvas.height * 0.24);
  const margin = Math.round(canvas.height * 0.04);
  return { x: margin, y: canvas.height - margin - size, width: size, height: size };
}

/** The middle square of the camera's picture, the part the bubble shows. */
export function middleSquare(source: { width: number; height: number }): Rect {
  const side = Math.min(source.width, source.height);
  return {
    x: (source.width - side) / 2,
    y: (source.height - side) / 2,
    width: side,
    height: side,
  };
}

const POSTER_MAX_WIDTH = 640;
const POSTER_FALLBACK_HEIGHT = 360;

/** The poster's size: at most 640 px wide, the height by the video's aspect (360 when unknown). */
export function posterSize(video: { width: number; height: number }): {
  width: number;
  height: number;
} {
  if (!(video.width > 0) || !(video.height > 0)) {
    return { width: POSTER_MAX_WIDTH, height: POSTER_FALLBACK_HEIGHT };
  }
  const width = Math.min(POSTER_MAX_WIDTH, video.width);
  return { width, height: Math.max(1, Math.round((video.height * width) / video.width)) };
}
