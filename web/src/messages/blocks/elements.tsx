// Interactive elements: buttons, the overflow menu, menus, pickers, choices, the toggle,
// ratings and text inputs.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { Button, Field, Modal, Select, TextArea, TextInput, Toggle } from "../../ui";
import type { BlockElement } from "../types";
import { useBlocksEnv, useFieldScope } from "./env";
import { availability, buttonStyle, optionsOf, initialValue, type ControlValue } from "./logic";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

interface ElementProps {
  element: BlockElement;
  blockId: string;
}

/** One element; unknown types render nothing. */
export function BlockElementView({ element, blockId }: ElementProps) {
  switch (element.type) {
    case "button":
      return <BlockButton element={element} blockId={blockId} />;
    case "overflow":
      return <OverflowMenu element={element} blockId={blockId} />;
    case "menu":
      return <MenuElement element={element} blockId={blockId} />;
    case "datepicker":
    case "timepicker":
      return <PickerElement element={element} blockId={blockId} />;
    case "checkboxes":
      return <CheckboxesElement element={element} blockId={blockId} />;
    case "radio":
      return <RadioElement element={element} blockId={blockId} />;
    case "toggle":
      return <ToggleElement element={element} blockId={blockId} />;
    case "rating":
      return <RatingElement element={element} blockId={blockId} />;
    case "input":
      return <InputElement element={element} blockId={blockId} />;
    default:
      return null;
  }
}

/** Whether this element can be used now, and why not. */
function useAvailable(element: BlockElement, blockId: string) {
  const env = useBlocksEnv();
  const { disabled, title } = availability(element, env.viewer, env.stateOf(blockId));
  return { env, disabled, title };
}

/** A control's value and the change that stores it and, outside a form, sends it at once. */
function useControl(element: BlockElement, blockId: string) {
  const { env, disabled, title } = useAvailable(element, blockId);
  const scope = useFieldScope();
  const id = element.action_id ?? "";
  const current = (id && scope.values[id]) || initialValue(element);
  const busy = env.busy === `${blockId}/${id}`;
  const change = (value: ControlValue) => {
    if (env.readOnly || disabled) return;
    if (id) scope.setValue(id, value);
    if (!scope.inForm) void env.act(blockId, element, value);
  };
  const single = current && "value" in current ? current.value : "";
  const many = current && "values" in current ? current.values : [];
  return { env, disabled: disabled || busy, title, change, single, many, error: scope.errors[id] };
}

/** A labelled field inside forms; a bare control elsewhere. */
function Labelled({
  element,
  error,
  children,
}: {
  element: BlockElement;
  error?: string;
  children: ReactNode;
}) {
  const scope = useFieldScope();
  const label = text(element.label);
  if (!scope.inForm && !label) return <>{children}</>;
  return (
    <Field label={label || undefined} error={error} className="pm-blocks__field">
      {children}
    </Field>
  );
}

// ---- Buttons ----

interface Confirm {
  title?: unknown;
  text?: unknown;
  confirm?: unknown;
  deny?: unknown;
}

function BlockButton({ element, blockId }: ElementProps) {
  const { env, disabled, title } = useAvailable(element, blockId);
  const [asking, setAsking] = useState(false);
  const label = text(element.text);
  const style = buttonStyle(element.style);
  const url = text(element.url);
  const copy = text(element.copy);
  const command = element.command as { name?: unknown; text?: unknown } | undefined;
  const busy = env.busy === `${blockId}/${element.action_id ?? ""}`;
  const confirm = element.confirm as Confirm | undefined;
  const asks = !url && !copy && (!!confirm || style === "danger");

  const perform = () => {
    if (env.readOnly) return;
    if (url) return env.openLink(url);
    if (copy) return void env.copy(copy);
    if (command && typeof command === "object" && text(command.name)) {
      const line = `/${text(command.name)} ${text(command.text)}`.trimEnd();
      return void env.copy(line, `Copied ${line}: paste it in the message box to run it`);
    }
    if (element.open_app) return env.openApp(element);
    void env.act(blockId, element);
  };

  return (
    <>
      <Button
        variant={style === "neutral" ? "secondary" : style}
        size="sm"
        className="pm-blocks__button"
        data-style={style}
        disabled={disabled || busy}
        aria-busy={busy || undefined}
        title={title}
        iconRight={url ? "external-link" : undefined}
        onClick={() => (asks && !env.readOnly ? setAsking(true) : perform())}
      >
        {label}
      </Button>
      {asking && (
        <ConfirmDialog
          title={text(confirm?.title) || `${label}?`}
          text={text(confirm?.text) || "Are you sure?"}
          deny={text(confirm?.deny) || "Cancel"}
          confirm={text(confirm?.confirm) || label}
          danger={style === "danger"}
          onDeny={() => setAsking(false)}
          onConfirm={() => {
            setAsking(false);
            perform();
          }}
        />
      )}
    </>
  );
}

function ConfirmDialog(props: {
  title: string;
  text: string;
  deny: string;
  confirm: string;
  danger: boolean;
  onDeny: () => void;
  onConfirm: () => void;
}) {
  return (
    <Modal
      width={420}
      header={props.title}
      onClose={props.onDeny}
      className="pm-blocks-confirm"
      footer={
        <>
          <Button variant="secondary" onClick={props.onDeny}>
            {props.deny}
          </Button>
          <Button variant={props.danger ? "danger" : "primary"} onClick={props.onConfirm}>
            {props.confirm}
          </Button>
        </>
      }
    >
      <p className="pm-blocks-confirm__text">{props.text}</p>
    </Modal>
  );
}

// ---- Overflow ----

function OverflowMenu({ element, blockId }: ElementProps) {
  const { disabled, title, change } = useControl(element, blockId);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!open) return;
    const away = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);

  return (
    <span
      className="pm-blocks__overflow"
      ref={box}
      data-own-escape={open || undefined}
      onKeyDown={(event) => {
        if (event.key === "Escape" && open) {
          event.stopPropagation();
          setOpen(false);
        }
      }}
    >
      <button
        type="button"
        className="pm-blocks__overflow-button"
        aria-label="More"
        title={title ?? "More"}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
      >
        ⋯
      </button>
      {open && (
        <span className="pm-blocks__overflow-menu" role="menu" id={menuId}>
          {optionsOf(element.options).map((option) => (
            <button
              key={option.value}
              type="button"
              role="menuitem"
              className="pm-blocks__overflow-item"
              onClick={() => {
                setOpen(false);
                change({ value: option.value });
              }}
            >
              {option.text}
            </button>
          ))}
        </span>
      )}
    </span>
  );
}

// ---- Menus, pickers and choices ----

function MenuElement({ element, blockId }: ElementProps) {
  const { env, disabled, title, change, single, many, error } = useControl(element, blockId);
  const kind = element.kind;
  let options: { value: string; label: string }[];
  if (kind === "people") {
    const room = env.conversation(env.message?.roomId);
    options = (room?.memberIds ?? []).map((id) => ({
      value: id,
      label: env.member(id)?.displayName ?? "Someone",
    }));
  } else if (kind === "rooms") {
    options = env.rooms().map((r) => ({ value: r.id, label: `#${r.name}` }));
  } else {
    options = optionsOf(element.options).map((o) => ({ value: o.value, label: o.text }));
  }
  const placeholder = text(element.placeholder) || "Choose…";
  const label = text(element.label);
  return (
    <Labelled element={element} error={error}>
      <span className="pm-blocks__menu" title={title}>
        {element.multiple === true ? (
          <Select
            options={options}
            multiple
            values={many}
            placeholder={placeholder}
            disabled={disabled}
            aria-label={label || placeholder}
            onValuesChange={(values) => change({ values })}
          />
        ) : (
          <Select
            options={options}
            value={single}
            placeholder={placeholder}
            disabled={disabled}
            aria-label={label || placeholder}
            onChange={(event) => change({ value: event.target.value })}
          />
        )}
      </span>
    </Labelled>
  );
}

function PickerElement({ element, blockId }: ElementProps) {
  const { disabled, title, change, single, error } = useControl(element, blockId);
  const label = text(element.label);
  return (
    <Labelled element={element} error={error}>
      <TextInput
        type={element.type === "datepicker" ? "date" : "time"}
        className="pm-blocks__picker"
        value={single}
        placeholder={text(element.placeholder) || undefined}
        aria-label={label || (element.type === "datepicker" ? "Date" : "Time")}
        title={title}
        disabled={disabled}
        onChange={(event) => change({ value: event.target.value })}
      />
    </Labelled>
  );
}

function CheckboxesElement({ element, blockId }: ElementProps) {
  const { disabled, title, change, many, error } = useControl(element, blockId);
  const label = text(element.label);
  return (
    <Labelled element={element} error={error}>
      <fieldset className="pm-blocks__choices" title={title} aria-label={label || undefined}>
        {optionsOf(element.options).map((option) => (
          <label key={option.value} className="pm-blocks__choice">
            <input
              type="checkbox"
              checked={many.includes(option.value)}
              disabled={disabled}
              onChange={(event) =>
                change({
                  values: event.target.checked
                    ? [...many, option.value]
                    : many.filter((v) => v !== option.value),
                })
              }
            />
            {option.text}
          </label>
        ))}
      </fieldset>
    </Labelled>
  );
}

function RadioElement({ element, blockId }: ElementProps) {
  const { disabled, title, change, single, error } = useControl(element, blockId);
  const name = useId();
  const label = text(element.label);
  return (
    <Labelled element={element} error={error}>
      <fieldset className="pm-blocks__choices" title={title} aria-label={label || undefined}>
        {optionsOf(element.options).map((option) => (
          <label key={option.value} className="pm-blocks__choice">
            <input
              type="radio"
              name={name}
              checked={single === option.value}
              disabled={disabled}
              onChange={() => change({ value: option.value })}
            />
            {option.text}
          </label>
        ))}
      </fieldset>
    </Labelled>
  );
}

function ToggleElement({ element, blockId }: ElementProps) {
  const { disabled, change, single, error } = useControl(element, blockId);
  return (
    <Labelled element={{ ...element, label: undefined }} error={error}>
      <Toggle
        className="pm-blocks__toggle"
        label={text(element.text) || text(element.label)}
        checked={single === "true"}
        disabled={disabled}
        onChange={(checked) => change({ value: checked ? "true" : "false" })}
      />
    </Labelled>
  );
}

const FACES = ["😞", "🙁", "😐", "🙂", "😄"];

function RatingElement({ element, blockId }: ElementProps) {
  const { disabled, title, change, single, error } = useControl(element, blockId);
  const chosen = Number(single) || 0;
  const emoji = element.scale === "emoji";
  const label = text(element.label);
  return (
    <Labelled element={element} error={error}>
      <span
        className="pm-blocks__rating"
        role="group"
        aria-label={label || "Rating"}
        title={title}
        data-scale={emoji ? "emoji" : "stars"}
      >
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            key={n}
            type="button"
            className="pm-blocks__rate"
            aria-label={`${n} of 5`}
            aria-pressed={chosen === n}
            data-on={(emoji ? chosen === n : n <= chosen) || undefined}
            data-dim={(emoji && chosen > 0 && chosen !== n) || undefined}
            disabled={disabled}
            onClick={() => change({ value: String(n) })}
          >
            {emoji ? FACES[n - 1] : "★"}
          </button>
        ))}
      </span>
    </Labelled>
  );
}

function InputElement({ element, blockId }: ElementProps) {
  const { env, disabled, title } = useAvailable(element, blockId);
  const scope = useFieldScope();
  const id = element.action_id ?? "";
  const held = id ? scope.values[id] : undefined;
  const value = held && "value" in held ? held.value : text(element.initial);
  const max = typeof element.max === "number" && element.max > 0 ? element.max : undefined;
  const label = text(element.label);
  const common = {
    value,
    placeholder: text(element.placeholder) || undefined,
    maxLength: max,
    disabled,
    title,
    "aria-label": scope.inForm ? undefined : label || text(element.placeholder) || "Answer",
    // An input only stores its value: it goes with the next button or its form.
    onChange: (event: { target: { value: string } }) => {
      if (!env.readOnly && id) scope.setValue(id, { value: event.target.value });
    },
  };
  return (
    <Labelled element={element} error={scope.errors[id]}>
      {element.multiline === true ? (
        <TextArea rows={3} className="pm-blocks__input" {...common} />
      ) : (
        <TextInput className="pm-blocks__input" {...common} />
      )}
    </Labelled>
  );
}

/** The row of an actions block. */
export function ElementRow({ elements, blockId }: { elements: BlockElement[]; blockId: string }) {
  return (
    <div className="pm-blocks__actions">
      {elements.map((element, i) => (
        <BlockElementView key={element.action_id ?? i} element={element} blockId={blockId} />
      ))}
    </div>
  );
}
