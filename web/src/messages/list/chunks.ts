// Rows go into chunks of a few dozen: a chunk out of view skips style, layout and paint
// (`content-visibility`), and the engine checks a few hundred chunks a frame rather than
// thousands of rows. A row keeps its chunk for the life of the list, since moving it to
// another element would mount it afresh and lose its state.
import type { DaySection, ListRow } from "./grouping";

/** Rows a chunk takes before a new one starts. */
export const CHUNK_ROWS = 20;

export interface Chunk {
  /** Unique within its section and stable for the life of the list. */
  key: string;
  rows: ListRow[];
}

export interface ChunkedSection extends DaySection {
  chunks: Chunk[];
}

export class Chunker {
  private chunkOf = new Map<string, number>();
  private sizes = new Map<number, number>();
  private after = 0;
  private before = -1;

  /**
   * Rows new at the end fill the last chunk, rows new at the start the first one, a row between
   * two others the one above it; a chunk never spans two day sections.
   */
  split(sections: readonly DaySection[]): ChunkedSection[] {
    const flat: { id: string; section: number }[] = [];
    sections.forEach((s, section) => {
      for (const row of s.rows) flat.push({ id: row.message.id, section });
    });
    const first = flat.findIndex((r) => this.chunkOf.has(r.id));
    // Older rows, from the first known one upwards.
    for (let i = first - 1; i >= 0; i--) {
      this.place(
        flat[i]!.id,
        flat[i + 1]!.section === flat[i]!.section ? flat[i + 1] : undefined,
        -1,
      );
    }
    for (let i = Math.max(first, 0); i < flat.length; i++) {
      const row = flat[i]!;
      if (this.chunkOf.has(row.id)) continue;
      const above = i > 0 && flat[i - 1]!.section === row.section ? flat[i - 1] : undefined;
      const below = flat[i + 1];
      // Between two rows of one chunk: that chunk, full or not, or it would be cut in two.
      const inside = above && below && this.chunkOf.get(above.id) === this.chunkOf.get(below.id);
      this.place(row.id, above, 1, !!inside);
    }

    return sections.map((s) => {
      const chunks: Chunk[] = [];
      const used = new Map<number, number>();
      let current: number | undefined;
      for (const row of s.rows) {
        const key = this.chunkOf.get(row.message.id)!;
        if (key === current) {
          chunks[chunks.length - 1]!.rows.push(row);
          continue;
        }
        current = key;
        // A chunk met again in one section (times out of order) still needs a key of its own.
        const seen = used.get(key) ?? 0;
        used.set(key, seen + 1);
        chunks.push({ key: seen ? `${key}#${seen}` : String(key), rows: [row] });
      }
      return { ...s, chunks };
    });
  }

  /** Puts a row into its neighbour's chunk while that has room, else into a new one. */
  private place(
    id: string,
    neighbour: { id: string } | undefined,
    direction: 1 | -1,
    always = false,
  ): void {
    const near = neighbour ? this.chunkOf.get(neighbour.id) : undefined;
    let key: number;
    if (near !== undefined && (always || (this.sizes.get(near) ?? 0) < CHUNK_ROWS)) key = near;
    else key = direction > 0 ? this.after++ : this.before--;
    this.chunkOf.set(id, key);
    this.sizes.set(key, (this.sizes.get(key) ?? 0) + 1);
  }
}
