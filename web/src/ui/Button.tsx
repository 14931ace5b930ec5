import { useEffect, useRef, useState, type ButtonHTMLAttributes, type ReactNode } from "react";
import { Icon } from "./icons/Icon";
import type { IconName } from "./icons/names";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger" | "link" | "agent";
export type ButtonSize = "md" | "sm" | "lg";

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: IconName;
  iconRight?: IconName;
  /** Fills the width of its container. */
  full?: boolean;
  type?: "button" | "submit" | "reset";
}

export function Button({
  variant = "primary",
  size = "md",
  icon,
  iconRight,
  full,
  type = "button",
  className,
  children,
  ...rest
}: ButtonProps) {
  const iconSize = size === "sm" ? 14 : 16;
  const classes = ["pm-btn", `pm-btn--${variant}`, `pm-btn--${size}`];
  if (full) classes.push("pm-btn--full");
  if (className) classes.push(className);
  return (
    <button type={type} className={classes.join(" ")} {...rest}>
      {icon && <Icon name={icon} size={iconSize} />}
      {children}
      {iconRight && <Icon name={iconRight} size={iconSize} />}
    </button>
  );
}

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  icon: IconName;
  /** Both the tooltip and the accessible name. */
  label: string;
  size?: "md" | "sm";
  /** Styled for the dark sidebar. */
  onDark?: boolean;
  type?: "button" | "submit";
}

export function IconButton({
  icon,
  label,
  size = "md",
  onDark,
  type = "button",
  className,
  ...rest
}: IconButtonProps) {
  const classes = ["pm-iconbtn", `pm-iconbtn--${size}`];
  if (onDark) classes.push("pm-iconbtn--on-dark");
  if (className) classes.push(className);
  return (
    <button type={type} className={classes.join(" ")} aria-label={label} title={label} {...rest}>
      <Icon name={icon} size={size === "sm" ? 14 : 16} />
    </button>
  );
}

export const CONFIRM_ARM_MS = 4000;

export interface ConfirmButtonProps {
  children?: ReactNode;
  /** Shown while armed. */
  confirmLabel: ReactNode;
  onConfirm: () => void;
  size?: ButtonSize;
  variant?: ButtonVariant;
  icon?: IconName;
  disabled?: boolean;
  className?: string;
}

/** A two-step button: the first click arms it for four seconds, a second click confirms. */
export function ConfirmButton({
  children,
  confirmLabel,
  onConfirm,
  size = "sm",
  variant = "secondary",
  icon,
  disabled,
  className,
}: ConfirmButtonProps) {
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const click = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (armed) {
      setArmed(false);
      onConfirm();
      return;
    }
    setArmed(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setArmed(false);
    }, CONFIRM_ARM_MS);
  };

  return (
    <Button
      variant={armed ? "danger" : variant}
      size={size}
      icon={armed ? "triangle-alert" : icon}
      disabled={disabled}
      onClick={click}
      className={`pm-confirm${armed ? " pm-confirm--armed" : ""}${className ? ` ${className}` : ""}`}
      data-armed={armed || undefined}
    >
      {armed ? confirmLabel : children}
    </Button>
  );
}

export interface BadgeProps {
  tone?: "agent" | "neutral" | "ok" | "danger" | "warning" | "info";
  children?: ReactNode;
  className?: string;
}

export function Badge({ tone = "agent", children, className }: BadgeProps) {
  const empty = children === undefined || children === null || children === "";
  return (
    <span className={`pm-badge pm-badge--${tone}${className ? ` ${className}` : ""}`}>
      {empty && tone === "agent" ? "agent" : children}
    </span>
  );
}
