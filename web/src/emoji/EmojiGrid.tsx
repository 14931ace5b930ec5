import {
  Fragment,
  memo,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
  type UIEvent,
} from "react";
import { ROW_ATTRIBUTE, type VirtualRow } from "../ui/virtual";
import { EmojiGlyph } from "./Glyph";
import type { CellBlock, GridLine, PickerSection } from "./picker";
import { applyTone, type SkinTone } from "./tone";
import type { EmojiEntry } from "./types";

export interface EmojiGridProps {
  sections: readonly PickerSection[];
  lines: readonly GridLine[];
  /** The lines mounted: those in and near the view, the cursor's and their sections' titles. */
  mounted: readonly VirtualRow[];
  /** The height of the lines held back after the last mounted one. */
  after: number;
  /** Measures a title or empty text as it mounts. */
  measure: (element: Element | null) => void;
  tone: SkinTone;
  /** Prefix of the cell ids, so the grid can name its cursor cell. */
  idPrefix: string;
  gridRef: RefObject<HTMLDivElement | null>;
  onPickIndex: (index: number) => void;
  onHover: (entry: EmojiEntry | null) => void;
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  onScroll: (event: UIEvent<HTMLDivElement>) => void;
}

/** Space held for lines not mounted, so the scroll height is the whole list's. */
function Gap({ height }: { height: number }) {
  return height > 0 ? <div className="pm-emoji-grid__gap" style={{ height }} aria-hidden /> : null;
}

/**
 * The sections and their cells in one listbox. About 1,900 buttons would make opening slow, so
 * only the lines near the view are mounted, in their sections. It re-renders when the sections,
 * the mounted lines or the tone change: the cursor is marked on the cells directly.
 */
export const EmojiGrid = memo(function EmojiGrid({
  sections,
  lines,
  mounted,
  after,
  measure,
  tone,
  idPrefix,
  gridRef,
  onPickIndex,
  onHover,
  onKeyDown,
  onScroll,
}: EmojiGridProps) {
  // Each section's first cell over all sections, for the cells' places in their section.
  const firsts: number[] = [];
  let count = 0;
  for (const section of sections) {
    firsts.push(count);
    count += section.entries.length;
  }
  // The mounted lines by section; a section's title is always among them.
  const groups: { section: number; rows: VirtualRow[] }[] = [];
  for (const row of mounted) {
    const line = lines[row.index];
    if (!line) continue;
    const last = groups[groups.length - 1];
    if (last && last.section === line.section) last.rows.push(row);
    else groups.push({ section: line.section, rows: [row] });
  }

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
      {groups.map(({ section: at, rows }) => {
        const section = sections[at]!;
        const titleId = `${idPrefix}-section-${section.key}`;
        return (
          <Fragment key={section.key}>
            <Gap height={rows[0]!.gap} />
            <div
              className="pm-emoji-section"
              role="group"
              aria-labelledby={titleId}
              data-section={section.key}
              data-tab={section.tab}
            >
              {rows.map((row, i) => {
                const line = lines[row.index]!;
                const mark = { ref: measure, [ROW_ATTRIBUTE]: row.index };
                let body: ReactNode;
                if (line.kind === "title") {
                  body = (
                    <div className="pm-emoji-section__title" id={titleId} {...mark}>
                      {section.title}
                    </div>
                  );
                } else if (line.kind === "empty") {
                  body = (
                    <div className="pm-emoji-section__empty" {...mark}>
                      {section.empty}
                    </div>
                  );
                } else {
                  body = (
                    <Block
                      block={line.block}
                      first={line.block.start - firsts[at]!}
                      size={section.entries.length}
                      tone={tone}
                      idPrefix={idPrefix}
                      onPickIndex={onPickIndex}
                      onHover={onHover}
                    />
                  );
                }
                return (
                  <Fragment key={row.key}>
                    {i > 0 && <Gap height={row.gap} />}
                    {body}
                  </Fragment>
                );
              })}
            </div>
          </Fragment>
        );
      })}
      <Gap height={after} />
    </div>
  );
});

interface BlockProps {
  block: CellBlock;
  /** Its first cell's place in its section, and the section's size. */
  first: number;
  size: number;
  tone: SkinTone;
  idPrefix: string;
  onPickIndex: (index: number) => void;
  onHover: (entry: EmojiEntry | null) => void;
}

const Block = memo(function Block({
  block,
  first,
  size,
  tone,
  idPrefix,
  onPickIndex,
  onHover,
}: BlockProps) {
  // Not measured: a block's rows have a fixed height.
  return (
    <div className="pm-emoji-section__cells">
      {block.entries.map((entry, offset) => {
        const at = block.start + offset;
        const custom = entry.group === "custom";
        return (
          <button
            key={entry.emoji}
            type="button"
            role="option"
            aria-selected={false}
            aria-setsize={size}
            aria-posinset={first + offset + 1}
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
