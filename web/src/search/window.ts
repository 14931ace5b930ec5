// Where the rows of the long result groups sit, so the list mounts only those near the view.
// Every row of a kind has one height (search.css pins them), so positions are plain sums.

export type RowShape = "one" | "two";

export interface RowMetrics {
  heading: number;
  one: number;
  two: number;
}

/** The heights at the default text size, until the dialog has measured its own. */
export const DEFAULT_METRICS: RowMetrics = { heading: 29.25, one: 36, two: 49 };

export interface WindowLayout {
  /** Each heading's top. */
  headings: number[];
  /** Each row's top and height, in the order of the rows. */
  tops: number[];
  heights: number[];
  height: number;
}

/** Lays out groups of rows one after another, each under its heading. */
export function layOut(groups: readonly (readonly RowShape[])[], m: RowMetrics): WindowLayout {
  const headings: number[] = [];
  const tops: number[] = [];
  const heights: number[] = [];
  let y = 0;
  for (const shapes of groups) {
    headings.push(y);
    y += m.heading;
    for (const shape of shapes) {
      const h = m[shape];
      tops.push(y);
      heights.push(h);
      y += h;
    }
  }
  return { headings, tops, heights, height: y };
}

/** The rows [first, end) that show any part of the band from `from` to `to`. */
export function rowsWithin(layout: WindowLayout, from: number, to: number): [number, number] {
  const { tops, heights } = layout;
  // The first row ending below `from`, then the first starting at or below `to`.
  let lo = 0;
  let hi = tops.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid]! + heights[mid]! <= from) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  hi = tops.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid]! < to) lo = mid + 1;
    else hi = mid;
  }
  return [first, lo];
}
