// Heights of the list's items as they were last measured, kept when an item unmounts so that it
// holds its real place while out of view. An edit gives a row a new key (its height may have
// changed); a new width, theme or font lays every row out anew, so all heights are dropped.
import type { AppearanceSettings } from "../../lib/appearance";
import type { ListItem } from "./items";

/** Heights before an item was ever measured. */
export const DAY_ESTIMATE_PX = 44;
export const ROW_ESTIMATE_PX = 80;
export const GROUPED_ESTIMATE_PX = 36;

/** The key of an item's height: a row's changes with each edit. */
export function sizeKey(item: ListItem): string {
  return item.kind === "row" ? `${item.message.id}@${item.message.editedAt ?? ""}` : item.key;
}

/** The appearance settings a row's height depends on: theme and font. */
export function lookOf(look: AppearanceSettings): string {
  const { colorTheme, density, textScale, font, codeFont, fontWeight, lineSpacing } = look;
  return [colorTheme, density, textScale, font, codeFont, fontWeight, lineSpacing].join("|");
}

/** What the rows' layout depends on besides their content. */
export function layoutOf(width: number, look: string): string {
  return `${Math.round(width)}|${look}`;
}

export class ItemSizes {
  private sizes = new Map<string, number>();
  private layout: string | null = null;

  /** The measured height, else an estimate. */
  sizeOf(item: ListItem): number {
    return this.sizes.get(sizeKey(item)) ?? estimateOf(item);
  }

  measured(item: ListItem, size: number): void {
    this.sizes.set(sizeKey(item), size);
  }

  /** The layout the heights are for; true when it changed and they were dropped. */
  layoutIs(layout: string): boolean {
    if (layout === this.layout) return false;
    const had = this.layout !== null;
    this.layout = layout;
    this.sizes.clear();
    return had;
  }
}

function estimateOf(item: ListItem): number {
  if (item.kind === "day") return DAY_ESTIMATE_PX;
  return item.grouped ? GROUPED_ESTIMATE_PX : ROW_ESTIMATE_PX;
}
