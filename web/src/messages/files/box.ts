// Boxes for pictures and videos that arrive after their row is laid out. The records carry no
// picture sizes, so each kind gets a fixed shape: the row has its final height in its first
// frame, and a picture that loads later (or never) moves nothing.
import type { CSSProperties } from "react";

export interface MediaBox {
  /** Width over height. */
  ratio: readonly [number, number];
  maxHeight?: number;
}

/** A link preview's large picture under its text: the common shape of page pictures. */
export const LINK_PICTURE: MediaBox = { ratio: [16, 9], maxHeight: 280 };
/** A preview that is only a picture: a photo's shape. */
export const LINK_PICTURE_ONLY: MediaBox = { ratio: [16, 10], maxHeight: 320 };
/** A picture attached to a message, shown whole inside the box. */
export const FILE_PICTURE: MediaBox = { ratio: [16, 10] };
/** A video clip: recordings are made at 16:9. */
export const CLIP_VIDEO: MediaBox = { ratio: [16, 9], maxHeight: 360 };

/** The style that gives an element its box before its content loads. */
export function boxStyle(box: MediaBox): CSSProperties {
  const [w, h] = box.ratio;
  return box.maxHeight === undefined
    ? { aspectRatio: `${w} / ${h}` }
    : { aspectRatio: `${w} / ${h}`, maxHeight: box.maxHeight };
}
