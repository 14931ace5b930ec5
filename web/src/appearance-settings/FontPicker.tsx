import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { Icon } from "../ui";
import type { FontChoice } from "./catalogue";
import { pickerKey } from "./fontPicker";

export interface FontPickerProps<T extends string> {
  label: string;
  choices: readonly FontChoice<T>[];
  value: T;
  onChange(id: T): void;
}

/** A list box whose button and options are drawn in their own font, each with its tag. */
export function FontPicker<T extends string>({
  label,
  choices,
  value,
  onChange,
}: FontPickerProps<T>) {
  const [active, setActive] = useState<number | null>(null);
  const open = active !== null;
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const listId = useId();
  const selected = Math.max(
    0,
    choices.findIndex((c) => c.id === value),
  );
  const chosen = choices[selected]!;

  useEffect(() => {
    if (!open) return;
    list.current?.focus();
    const onDown = (event: PointerEvent) => {
      const t = event.target as Node;
      if (!list.current?.contains(t) && !button.current?.contains(t)) setActive(null);
    };
    document.addEventListener("pointerdown", onDown, true);
    return () => document.removeEventListener("pointerdown", onDown, true);
  }, [open]);

  const close = () => {
    setActive(null);
    button.current?.focus();
  };
  const choose = (i: number) => {
    close();
    if (choices[i] && choices[i].id !== value) onChange(choices[i].id);
  };
  const onListKey = (e: KeyboardEvent) => {
    if (e.key === "Tab") return setActive(null);
    const move = pickerKey(e.key, active ?? selected, choices.length);
    if (!move) return;
    e.preventDefault();
    e.stopPropagation();
    if (move.kind === "move") setActive(move.to);
    else if (move.kind === "choose") choose(move.index);
    else close();
  };
  const onButtonKey = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp" || e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      setActive(selected);
    }
  };
  const optionId = (i: number) => `${listId}-${i}`;

  return (
    <div className="pm-font-picker">
      <button
        ref={button}
        type="button"
        className="pm-font-picker__button"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        style={{ fontFamily: chosen.family }}
        onClick={() => (open ? setActive(null) : setActive(selected))}
        onKeyDown={onButtonKey}
      >
        <span>{chosen.label}</span>
        {chosen.tag && <span className="pm-font-picker__tag">{chosen.tag}</span>}
        <Icon name="chevrons-up-down" size={14} />
      </button>
      {open && (
        <ul
          ref={list}
          id={listId}
          role="listbox"
          aria-label={label}
          tabIndex={-1}
          aria-activedescendant={optionId(active)}
          className="pm-font-picker__list"
          onKeyDown={onListKey}
        >
          {choices.map((c, i) => (
            <li
              key={c.id}
              id={optionId(i)}
              role="option"
              aria-selected={i === selected}
              data-active={i === active || undefined}
              title={c.detail}
              style={{ fontFamily: c.family }}
              onPointerEnter={() => setActive(i)}
              onClick={() => choose(i)}
            >
              <span>{c.label}</span>
              {c.tag && <span className="pm-font-picker__tag">{c.tag}</span>}
              {i === selected && <Icon name="check" size={14} />}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
