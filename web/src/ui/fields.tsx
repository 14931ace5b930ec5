import {
  createContext,
  useContext,
  useId,
  type InputHTMLAttributes,
  type ReactNode,
  type TextareaHTMLAttributes,
} from "react";
import { Icon } from "./icons/Icon";

interface FieldIds {
  id: string;
  describedBy?: string;
  invalid: boolean;
}

const FieldContext = createContext<FieldIds | null>(null);

export interface FieldProps {
  label?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  children: ReactNode;
  className?: string;
}

/** A label above its control; under it the error when there is one, else the hint. */
export function Field({ label, hint, error, children, className }: FieldProps) {
  const id = useId();
  const noteId = `${id}-note`;
  const note = error || hint;
  return (
    <div
      className={`pm-field${error ? " pm-field--invalid" : ""}${className ? ` ${className}` : ""}`}
    >
      {label && (
        <label className="pm-field__label" htmlFor={id}>
          {label}
        </label>
      )}
      <FieldContext.Provider
        value={{ id, describedBy: note ? noteId : undefined, invalid: !!error }}
      >
        {children}
      </FieldContext.Provider>
      {note && (
        <div
          id={noteId}
          className={error ? "pm-field__error" : "pm-field__hint"}
          role={error ? "alert" : undefined}
        >
          {note}
        </div>
      )}
    </div>
  );
}

/** The id, description and invalid state a control inside a Field should carry. */
export function useFieldControl(invalid?: boolean) {
  const field = useContext(FieldContext);
  return {
    id: field?.id,
    "aria-describedby": field?.describedBy,
    "aria-invalid": invalid || field?.invalid || undefined,
  };
}

export interface TextInputProps extends InputHTMLAttributes<HTMLInputElement> {
  mono?: boolean;
  invalid?: boolean;
}

export function TextInput({ mono, invalid, className, ...rest }: TextInputProps) {
  const field = useFieldControl(invalid);
  return (
    <input
      type="text"
      {...field}
      {...rest}
      className={`pm-input${mono ? " pm-input--mono" : ""}${className ? ` ${className}` : ""}`}
    />
  );
}

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  invalid?: boolean;
}

export function TextArea({ invalid, rows = 4, className, ...rest }: TextAreaProps) {
  const field = useFieldControl(invalid);
  return (
    <textarea
      rows={rows}
      {...field}
      {...rest}
      className={`pm-input pm-textarea${className ? ` ${className}` : ""}`}
    />
  );
}

export interface ChoiceOption {
  id: string;
  label: ReactNode;
  tag?: ReactNode;
  detail?: ReactNode;
  /** Shown under a shield when this option is checked. */
  warning?: ReactNode;
  risky?: boolean;
  disabled?: boolean;
}

export interface ChoicesProps {
  legend?: ReactNode;
  options: readonly ChoiceOption[];
  value?: string;
  onChange?: (id: string) => void;
  name?: string;
  className?: string;
}

/** Radio cards. */
export function Choices({ legend, options, value, onChange, name, className }: ChoicesProps) {
  const auto = useId();
  const group = name ?? auto;
  return (
    <fieldset className={`pm-choices${className ? ` ${className}` : ""}`}>
      {legend && <legend className="pm-choices__legend">{legend}</legend>}
      {options.map((o) => {
        const checked = o.id === value;
        return (
          <label
            key={o.id}
            className={`pm-choice${checked ? " pm-choice--checked" : ""}${o.risky ? " pm-choice--risky" : ""}`}
            data-disabled={o.disabled || undefined}
          >
            <input
              type="radio"
              name={group}
              value={o.id}
              checked={checked}
              disabled={o.disabled}
              onChange={() => onChange?.(o.id)}
            />
            <span className="pm-choice__body">
              <span className="pm-choice__label">
                {o.label}
                {o.tag && <span className="pm-choice__tag">{o.tag}</span>}
              </span>
              {o.detail && <span className="pm-choice__detail">{o.detail}</span>}
              {checked && o.warning && (
                <span className="pm-choice__warning">
                  <Icon name="shield-alert" size={14} />
                  <span>{o.warning}</span>
                </span>
              )}
            </span>
          </label>
        );
      })}
    </fieldset>
  );
}

export interface ToggleProps {
  label: ReactNode;
  detail?: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  className?: string;
}

/** A switch with its label and detail. */
export function Toggle({ label, detail, checked, onChange, disabled, className }: ToggleProps) {
  const id = useId();
  return (
    <div
      className={`pm-toggle${className ? ` ${className}` : ""}`}
      data-disabled={disabled || undefined}
    >
      <span className="pm-toggle__text">
        <label htmlFor={id} className="pm-toggle__label">
          {label}
        </label>
        {detail && (
          <span className="pm-toggle__detail" id={`${id}-detail`}>
            {detail}
          </span>
        )}
      </span>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="pm-toggle__switch"
        checked={checked}
        disabled={disabled}
        aria-describedby={detail ? `${id}-detail` : undefined}
        onChange={(e) => onChange(e.target.checked)}
      />
    </div>
  );
}
