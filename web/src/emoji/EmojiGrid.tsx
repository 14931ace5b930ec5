import {
  memo,
  useEffect,
  type CSSProperties,
  type KeyboardEvent,
  type RefObject,
  type UIEvent,
} from "react";
import { EmojiGlyph } from "./Glyph";
import type { CellBlock, PickerSection } from "./picker";
import { applyTone, type SkinTone } from "./tone";
import type { EmojiEntry } from "./types";

/** How far beyond the view a held-back block is drawn, so scrolling rarely meets a blank. */
const REVEAL_MARGIN = "320px 0px";

export interface EmojiGridProps {
  sections: readonly PickerSection[];
  /** The cells of each section in blocks (see `cellBlocks`). */
  blocks: readonly CellBlock[][];
  /** The blocks drawn; the others only hold their place. */
  shown: ReadonlySet<string>;
  /** Asks for blocks that came near the view to be drawn. */
  onReveal: (keys: string[]) => void;
  tone: SkinTone;
  /** Prefix of the cell ids, so the grid can name its cursor cell. */
  idPrefix: string;
  gridRef: RefObject<HTMLDivElement | null>;
  onPickIndex: (index: number) => void;
  onHover: (entry: EmojiEntry | null) => void;
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  onScroll: (event: UIEvent<HTMLDivElement>) => void;
}

/**
 * The sections and their cells in one listbox. It re-renders only when the sections, the drawn
 * blocks or the tone change: the cursor is marked on the cells directly. About 1,900 buttons
 * would make opening slow, so only the blocks near the view are drawn.
 */
export const EmojiGrid = memo(function EmojiGrid({
  sections,
  blocks,
  shown,
  onReveal,
  tone,
  idPrefix,
  gridRef,
  onPickIndex,
  onHover,
  onKeyDown,
  onScroll,
}: EmojiGridProps) {
  // Held-back blocks are drawn once they come near the view. Without an observer (never in a
  // browser) everything is drawn.
  useEffect(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const held = [...grid.querySelectorAll<HTMLElement>("[data-held]")];
    if (held.length === 0) return;
    if (typeof IntersectionObserver === "undefined") {
      onReveal(held.map((el) => el.dataset.held!));
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        const keys = entries
          .filter((entry) => entry.isIntersecting)
          .map((entry) => (entry.target as HTMLElement).dataset.held!);
        if (keys.length > 0) onReveal(keys);
      },
      { root: grid, rootMargin: REVEAL_MARGIN },
    );
    for (const el of held) observer.observe(el);
    return () => observer.disconnect();
  }, [gridRef, blocks, shown, onReveal]);

  return (
    <div
      ref={gridRef}
      className="pm-emoji-grid"
      role="listbox"
      aria-label="Emoji"
      tabIndex={0}
      onKeyDown={onKeyDown}
      onScroll={onScroll}
      onMouseLeave={() => onHover(null)}
    >
      {sections.map((section, at) => {
        const titleId = `${idPrefix}-section-${section.key}`;
        return (
          <div
            key={section.key}
            className="pm-emoji-section"
            role="group"
            aria-labelledby={titleId}
            data-section={section.key}
            data-tab={section.tab}
          >
            <div className="pm-emoji-section__title" id={titleId}>
              {section.title}
            </div>
            {section.entries.length === 0 ? (
              <div className="pm-emoji-section__empty">{section.empty}</div>
            ) : (
              blocks[at]?.map((block) => (
                <Block
                  key={block.key}
                  block={block}
                  drawn={shown.has(block.key)}
                  tone={tone}
                  idPrefix={idPrefix}
                  onPickIndex={onPickIndex}
                  onHover={onHover}
                />
              ))
            )}
          </div>
        );
      })}
    </div>
  );
});

interface BlockProps {
  block: CellBlock;
  drawn: boolean;
  tone: SkinTone;
  idPrefix: string;
  onPickIndex: (index: number) => void;
  onHover: (entry: EmojiEntry | null) => void;
}

const Block = memo(function Block({
  block,
  drawn,
  tone,
  idPrefix,
  onPickIndex,
  onHover,
}: BlockProps) {
  const rows = { "--rows": block.rows } as CSSProperties;
  if (!drawn) {
    return (
      <div className="pm-emoji-section__held" data-held={block.key} style={rows} aria-hidden />
    );
  }
  return (
    <div className="pm-emoji-section__cells" style={rows}>
      {block.entries.map((entry, offset) => {
        const at = block.start + offset;
        const custom = entry.group === "custom";
        return (
          <button
            key={entry.emoji}
            type="button"
            role="option"
            aria-selected={false}
            tabIndex={-1}
            id={`${idPrefix}-cell-${at}`}
            data-index={at}
            className="pm-emoji-cell"
            aria-label={custom ? entry.emoji : entry.name}
            onClick={() => onPickIndex(at)}
            onMouseEnter={() => onHover(entry)}
          >
            <EmojiGlyph emoji={custom ? entry.emoji : applyTone(entry, tone)} />
          </button>
        );
      })}
    </div>
  );
});
