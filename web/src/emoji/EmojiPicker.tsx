import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
} from "react";
import { flushSync } from "react-dom";
import type { CustomEmojiApi } from "../lib/api/customEmoji";
import { Button, Icon, Spinner } from "../ui";
import { useVirtualRows } from "../ui/virtual";
import { AddEmojiDialog } from "./AddEmojiDialog";
import { displayCode } from "./codes";
import { EmojiGlyph } from "./Glyph";
import { EmojiGrid } from "./EmojiGrid";
import { useCustomEntries, useEmojiList } from "./hooks";
import {
  FREQUENT_COUNT,
  type GridLines as GridLayout,
  PICKER_TABS,
  TAB_SCROLL_GAP,
  blockOf,
  buildSections,
  cellBlocks,
  gridLines,
  gridMove,
  isTypedKey,
  lineEstimate,
  tabAtScroll,
  type TabKey,
} from "./picker";
import { TONE_CHOICES, applyTone, readTone, writeTone, type SkinTone } from "./tone";
import type { EmojiEntry } from "./types";
import { mostUsed, recordUse } from "./usage";
import "./emoji.css";

export const ADD_EMOJI_TITLE = "Add an emoji for this workspace";

export interface EmojiPickerProps {
  /** Called with the emoji in the chosen tone, or ":name:" for a custom one. */
  onPick: (emoji: string) => void;
  onClose: () => void;
  /** Whether "Add Emoji" may add a custom emoji (it needs `api` as well). */
  canAdd?: boolean;
  /** Why adding is off; the title of the disabled button. */
  addReason?: string;
  /** Focuses the search field when the picker opens; on by default. */
  autoFocus?: boolean;
  /** The client the "Add an emoji" dialog sends with. */
  api?: CustomEmojiApi;
}

const CURSOR = "pm-emoji-cell--cursor";

export function EmojiPicker({
  onPick,
  onClose,
  canAdd = false,
  addReason,
  autoFocus = true,
  api,
}: EmojiPickerProps) {
  const idPrefix = useId();
  const { list, failed } = useEmojiList();
  const custom = useCustomEntries();
  const [frequent] = useState(() => mostUsed(FREQUENT_COUNT));
  const [query, setQuery] = useState("");
  const [tone, setTone] = useState<SkinTone>(readTone);
  const [toneOpen, setToneOpen] = useState(false);
  const [activeTab, setActiveTab] = useState<TabKey>("search");
  const [hovered, setHovered] = useState<EmojiEntry | null>(null);
  const [cursorEntry, setCursorEntry] = useState<EmojiEntry | null>(null);
  const [adding, setAdding] = useState(false);
  const addingOn = canAdd && !!api;

  const searchRef = useRef<HTMLInputElement>(null);
  const gridRef = useRef<HTMLDivElement>(null);
  const tabsRef = useRef<HTMLDivElement>(null);
  const cursorRef = useRef<number | null>(null);
  const pendingTab = useRef<TabKey | null>(null);
  const latest = useRef({ onPick, onClose });
  useEffect(() => {
    latest.current = { onPick, onClose };
  });

  const sections = useMemo(
    () => (list ? buildSections({ list, custom, frequent, query, canAdd: addingOn }) : []),
    [list, custom, frequent, query, addingOn],
  );
  const cells = useMemo(() => sections.flatMap((s) => s.entries), [sections]);
  const sizes = useMemo(() => sections.map((s) => s.entries.length), [sections]);
  const blocks = useMemo(() => cellBlocks(sections), [sections]);

  const layout = useMemo(() => gridLines(sections, blocks), [sections, blocks]);

  // The cursor's block stays mounted wherever the grid is scrolled: the listbox names its cell.
  const [cursorBlock, setCursorBlock] = useState<{ of: GridLayout; line: number } | null>(null);
  const keep = useMemo(
    () => (cursorBlock && cursorBlock.of === layout ? [cursorBlock.line] : []),
    [cursorBlock, layout],
  );
  const estimate = useCallback((index: number) => lineEstimate(layout.lines[index]), [layout]);
  const lineKey = useCallback((index: number) => layout.lines[index]?.key ?? index, [layout]);
  const virtual = useVirtualRows({
    count: layout.lines.length,
    scroller: gridRef,
    estimate,
    rowKey: lineKey,
    keep,
    heads: layout.titles,
  });
  const { startOf } = virtual;

  const setCursor = useCallback(
    (index: number | null) => {
      const grid = gridRef.current;
      const before = cursorRef.current;
      if (grid && before !== null) {
        const old = grid.querySelector(`[data-index="${before}"]`);
        old?.classList.remove(CURSOR);
        old?.setAttribute("aria-selected", "false");
      }
      cursorRef.current = index;
      const block = index === null ? undefined : blockOf(blocks, index);
      const line = block ? layout.lineOfBlock.get(block.key) : undefined;
      if (line !== undefined) flushSync(() => setCursorBlock({ of: layout, line }));
      const cell = index === null ? null : grid?.querySelector(`[data-index="${index}"]`);
      if (cell) {
        cell.classList.add(CURSOR);
        cell.setAttribute("aria-selected", "true");
        cell.scrollIntoView?.({ block: "nearest" });
        grid?.setAttribute("aria-activedescendant", cell.id);
      } else {
        grid?.removeAttribute("aria-activedescendant");
      }
      setCursorEntry(index === null ? null : (cells[index] ?? null));
    },
    [cells, blocks, layout],
  );

  const followScroll = useCallback(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const tops = [...grid.querySelectorAll<HTMLElement>("[data-section]")].map((el) => ({
      tab: el.dataset.tab as TabKey,
      top: el.offsetTop,
    }));
    const atEnd =
      grid.scrollHeight > grid.clientHeight &&
      grid.scrollTop + grid.clientHeight >= grid.scrollHeight - 1;
    const tab = tabAtScroll(tops, grid.scrollTop, atEnd);
    if (tab) setActiveTab(tab);
  }, []);

  const scrollToTab = useCallback(
    (tab: TabKey) => {
      // Lines not mounted hold their place, so a section not mounted yet is where its start
      // says; its lines mount as the scroll lands, before the next paint.
      const grid = gridRef.current;
      const section = grid?.querySelector<HTMLElement>(`[data-tab="${tab}"]`);
      const title = layout.titles[sections.findIndex((s) => s.tab === tab)];
      const top = section ? section.offsetTop : title !== undefined ? startOf(title) : null;
      if (grid && top !== null) grid.scrollTop = Math.max(0, top - TAB_SCROLL_GAP);
      setActiveTab(tab);
    },
    [sections, layout, startOf],
  );

  // A new visible list starts with no cursor at the top; a tab chosen while searching scrolls
  // once its section is back. A grid just mounted is at the top already: setting its scroll
  // position would lay it out before its first paint.
  const listedIn = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const grid = gridRef.current;
    cursorRef.current = null;
    grid?.removeAttribute("aria-activedescendant");
    setCursorEntry(null);
    setHovered(null);
    if (grid && listedIn.current === grid) grid.scrollTop = 0;
    listedIn.current = grid;
    const tab = pendingTab.current;
    pendingTab.current = null;
    if (tab) scrollToTab(tab);
    else setActiveTab(sections[0]?.tab ?? "search");
  }, [sections, scrollToTab]);

  useEffect(() => {
    if (autoFocus) searchRef.current?.focus();
  }, [autoFocus]);

  const pickIndex = useCallback(
    (index: number) => {
      const entry = cells[index];
      if (!entry) return;
      const emoji = entry.group === "custom" ? entry.emoji : applyTone(entry, tone);
      recordUse(emoji);
      latest.current.onPick(emoji);
    },
    [cells, tone],
  );

  const onGridKey = useCallback(
    (event: KeyboardEvent<HTMLDivElement>) => {
      const { key } = event;
      if (key === "Enter" || key === " ") {
        event.preventDefault();
        pickIndex(cursorRef.current ?? 0);
        return;
      }
      if (key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        latest.current.onClose();
        return;
      }
      const move = gridMove(cursorRef.current, sizes, key);
      if (move) {
        event.preventDefault();
        if ("focusSearch" in move) searchRef.current?.focus();
        else {
          setCursor(move.cursor);
          gridRef.current?.focus();
        }
        return;
      }
      if (isTypedKey(event)) {
        event.preventDefault();
        setQuery((q) => q + key);
        searchRef.current?.focus();
      }
    },
    [sizes, pickIndex, setCursor],
  );

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      if (cells.length === 0) return;
      if (cursorRef.current === null) setCursor(0);
      gridRef.current?.focus();
    } else if (event.key === "Enter") {
      event.preventDefault();
      pickIndex(cursorRef.current ?? 0);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (query) setQuery("");
      else onClose();
    }
  };

  const chooseTab = (tab: TabKey) => {
    if (tab === "search") {
      if (gridRef.current) gridRef.current.scrollTop = 0;
      setActiveTab("search");
      searchRef.current?.focus();
      return;
    }
    if (query) {
      pendingTab.current = tab;
      setQuery("");
    } else {
      scrollToTab(tab);
    }
  };

  const onTabKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const at = PICKER_TABS.findIndex((t) => t.key === activeTab);
    const step = event.key === "ArrowRight" ? 1 : -1;
    const next = PICKER_TABS[(at + step + PICKER_TABS.length) % PICKER_TABS.length]!;
    tabsRef.current?.querySelector<HTMLElement>(`[data-tab-key="${next.key}"]`)?.focus();
    chooseTab(next.key);
  };

  const chooseTone = (next: SkinTone) => {
    setTone(next);
    writeTone(next);
    setToneOpen(false);
  };

  const shown = hovered ?? cursorEntry;

  return (
    <div className="pm-emoji-picker" data-own-escape>
      <div
        ref={tabsRef}
        className="pm-emoji-picker__tabs"
        role="tablist"
        aria-label="Emoji categories"
        onKeyDown={onTabKey}
      >
        {PICKER_TABS.map((tab) => (
          <button
            key={tab.key}
            type="button"
            role="tab"
            className="pm-emoji-picker__tab"
            data-tab-key={tab.key}
            aria-selected={tab.key === activeTab}
            aria-label={tab.label}
            title={tab.label}
            tabIndex={tab.key === activeTab ? 0 : -1}
            onClick={() => chooseTab(tab.key)}
          >
            <Icon name={tab.icon} size={16} />
          </button>
        ))}
      </div>
      <div className="pm-emoji-picker__search">
        <Icon name="search" size={14} />
        <input
          ref={searchRef}
          type="search"
          className="pm-emoji-picker__query"
          placeholder="Search emoji"
          aria-label="Search emoji"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onSearchKey}
        />
      </div>
      {list ? (
        <EmojiGrid
          sections={sections}
          lines={layout.lines}
          mounted={virtual.rows}
          after={virtual.after}
          measure={virtual.measure}
          tone={tone}
          idPrefix={idPrefix}
          gridRef={gridRef}
          onPickIndex={pickIndex}
          onHover={setHovered}
          onKeyDown={onGridKey}
          onScroll={followScroll}
        />
      ) : (
        <div className="pm-emoji-picker__loading" role="status">
          {failed ? (
            "Couldn't load the emoji. Close the picker and try again."
          ) : (
            <>
              <Spinner /> Loading emoji…
            </>
          )}
        </div>
      )}
      <div className="pm-emoji-picker__footer">
        {toneOpen ? (
          <div className="pm-emoji-picker__tones" role="radiogroup" aria-label="Skin tone">
            {TONE_CHOICES.map((choice) => (
              <button
                key={choice.tone}
                type="button"
                role="radio"
                aria-checked={choice.tone === tone}
                aria-label={choice.label}
                title={choice.label}
                className="pm-emoji-picker__tone"
                onClick={() => chooseTone(choice.tone)}
              >
                {choice.hand}
              </button>
            ))}
          </div>
        ) : shown ? (
          <div className="pm-emoji-picker__preview">
            <EmojiGlyph
              className="pm-emoji-picker__preview-glyph"
              emoji={shown.group === "custom" ? shown.emoji : applyTone(shown, tone)}
            />
            <span className="pm-emoji-picker__preview-text">
              <span className="pm-emoji-picker__preview-code">{displayCode(shown)}</span>
              {shown.group !== "custom" && (
                <span className="pm-emoji-picker__preview-name">{shown.name}</span>
              )}
            </span>
          </div>
        ) : (
          <>
            <Button
              variant="ghost"
              size="sm"
              icon="smile-plus"
              disabled={!addingOn}
              title={addingOn ? ADD_EMOJI_TITLE : addReason}
              onClick={() => setAdding(true)}
            >
              Add Emoji
            </Button>
            <button
              type="button"
              className="pm-emoji-picker__tone-button"
              aria-expanded={toneOpen}
              onClick={() => setToneOpen(true)}
            >
              <span aria-hidden="true">{TONE_CHOICES[tone]!.hand}</span> Skin Tone
            </button>
          </>
        )}
      </div>
      {adding && api && <AddEmojiDialog api={api} onClose={() => setAdding(false)} />}
    </div>
  );
}
