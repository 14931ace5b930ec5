// Which composer takes files dropped somewhere in the window: the one sitting in the region
// (its nearest ancestor at least half the window tall) that holds the drop point.
import type { FilesDroppedDetail } from "../../app/startup";

export { FILES_DROPPED as FILES_DROPPED_EVENT } from "../../app/startup";
export type FilesDropped = FilesDroppedDetail;

/** The composer's region: its nearest ancestor at least half the window tall. */
export function dropRegion(composer: Element, windowHeight: number): Element | null {
  for (let el = composer.parentElement; el; el = el.parentElement) {
    if (el.getBoundingClientRect().height >= windowHeight / 2) return el;
  }
  return null;
}

/** Whether this composer should take the drop. */
export function takesDrop(composer: Element, drop: FilesDropped, windowHeight: number): boolean {
  if (drop.taken || !(drop.target instanceof Node)) return false;
  const region = dropRegion(composer, windowHeight);
  return !!region && region.contains(drop.target);
}
