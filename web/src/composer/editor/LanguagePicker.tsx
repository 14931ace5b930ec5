// The list box that chooses a code block's language.
import type { Editor } from "@tiptap/react";
import { useEffect, useId, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { chooseLanguage, pickerStore, type PickerRequest } from "./codeBlock";
import {
  PICKER_WIDTH,
  filterEntries,
  pickerEntries,
  pickerPlace,
  type PickerEntry,
} from "./codeLanguage";

export function LanguagePicker({ editor }: { editor: Editor }) {
  const store = pickerStore(editor);
  const request = useSyncExternalStore(store.subscribe, store.get, store.get);
  if (!request) return null;
  return <PickerList key={request.pos} editor={editor} request={request} />;
}

function PickerList({ editor, request }: { editor: Editor; request: PickerRequest }) {
  const store = pickerStore(editor);
  const node = editor.state.doc.nodeAt(request.pos);
  const attrs = {
    language: (typeof node?.attrs.language === "string" && node.attrs.language) || null,
    autoLanguage: node?.attrs.autoLanguage === true,
  };
  const entries = pickerEntries(attrs);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const id = useId();
  const shown = filterEntries(entries, query);

  const place = useMemo(() => {
    const rect = request.anchor.getBoundingClientRect();
    return pickerPlace(rect, { width: window.innerWidth, height: window.innerHeight });
  }, [request.anchor]);

  useEffect(() => {
    inputRef.current?.focus();
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (listRef.current?.contains(target) || request.anchor.contains(target)) return;
      store.set(null);
    };
    document.addEventListener("mousedown", onDown, true);
    return () => document.removeEventListener("mousedown", onDown, true);
  }, [store, request.anchor]);

  const close = (refocus: boolean) => {
    store.set(null);
    if (refocus) editor.commands.focus();
  };
  const choose = (entry: PickerEntry) => {
    chooseLanguage(editor, request.pos, entry.id);
    close(true);
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    const count = shown.length;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (count) setActive((i) => (i + (event.key === "ArrowDown" ? 1 : count - 1)) % count);
    } else if (event.key === "Enter") {
      event.preventDefault();
      const entry = shown[Math.min(active, count - 1)];
      if (entry) choose(entry);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === "Tab") {
      close(false);
    }
  };

  return (
    <div
      ref={listRef}
      className="pm-codelang"
      data-own-escape=""
      style={{ position: "fixed", width: PICKER_WIDTH, ...place }}
      onKeyDown={onKeyDown}
    >
      <input
        ref={inputRef}
        className="pm-codelang__search"
        type="search"
        placeholder="Search languages"
        aria-label="Search languages"
        aria-controls={id}
        aria-activedescendant={
          shown.length ? `${id}-${Math.min(active, shown.length - 1)}` : undefined
        }
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
        }}
      />
      <div className="pm-codelang__list" role="listbox" id={id} aria-label="Code language">
        {shown.length === 0 ? (
          <div className="pm-codelang__empty">No language by that name</div>
        ) : (
          shown.map((entry, index) => (
            <div
              key={entry.id ?? "auto"}
              id={`${id}-${index}`}
              role="option"
              aria-selected={index === Math.min(active, shown.length - 1)}
              className="pm-codelang__option"
              onMouseDown={(event) => event.preventDefault()}
              onMouseEnter={() => setActive(index)}
              onClick={() => choose(entry)}
            >
              <span className="pm-codelang__label">{entry.label}</span>
              {entry.hint && <span className="pm-codelang__hint">{entry.hint}</span>}
            </div>
          ))
        )}
      </div>
    </div>
  );
}
