import { Icon } from "./icons/Icon";
import type { SelectOption } from "./selectLogic";

export interface MenuOptionProps {
  id: string;
  index: number;
  option: SelectOption;
  selected: boolean;
  active: boolean;
  onActivate: (index: number) => void;
  onChoose: (index: number) => void;
}

/** One option of a select menu: label, hint and a check when chosen. */
export function MenuOption({
  id,
  index,
  option,
  selected,
  active,
  onActivate,
  onChoose,
}: MenuOptionProps) {
  return (
    <div
      id={id}
      data-index={index}
      role="option"
      aria-selected={selected}
      aria-disabled={option.disabled || undefined}
      className="pm-select-menu__option"
      data-active={active || undefined}
      onPointerEnter={() => !option.disabled && onActivate(index)}
      onClick={() => onChoose(index)}
    >
      <span className="pm-select-menu__label">{option.label}</span>
      {option.hint && <span className="pm-select-menu__hint">{option.hint}</span>}
      {selected && <Icon name="check" size={14} className="pm-select-menu__check" />}
    </div>
  );
}
