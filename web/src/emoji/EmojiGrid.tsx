import { memo, type KeyboardEvent, type RefObject, type UIEvent } from "react";
import { EmojiGlyph } from "./Glyph";
import type { PickerSection } from "./picker";
import { applyTone, type SkinTone } from "./tone";
import type { EmojiEntry } from "./types";

export interface EmojiGridProps {
  sections: readonly PickerSection[];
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
 * The sections and their cells in one listbox. It re-renders only when the sections or the tone
 * change: the cursor is marked on the cells directly.
 */
export const EmojiGrid = memo(function EmojiGrid({
  sections,
  tone,
  idPrefix,
  gridRef,
  onPickIndex,
  onHover,
  onKeyDown,
  onScroll,
}: EmojiGridProps) {
  let index = 0;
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
      {sections.map((section) => {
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
              <div className="pm-emoji-section__cells">
                {section.entries.map((entry) => {
                  const at = index++;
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
            )}
          </div>
        );
      })}
    </div>
  );
});
