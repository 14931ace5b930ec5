// Small pieces the tray's cards share.
import type { ReactNode } from "react";
import { Icon, type IconName } from "../ui";

export interface CardHeadingProps {
  icon: IconName;
  children: ReactNode;
  /** Tooltip of the whole heading. */
  title?: string;
}

export function CardHeading({ icon, children, title }: CardHeadingProps) {
  return (
    <h2 className="tp-h" title={title}>
      <Icon name={icon} size={14} />
      {children}
    </h2>
  );
}

export interface TrayLinkProps {
  children: ReactNode;
  onClick(): void;
}

/** A link-styled button ending in a chevron; every one leads into the main window. */
export function TrayLink({ children, onClick }: TrayLinkProps) {
  return (
    <button type="button" className="tp-link" onClick={onClick}>
      {children}
      <Icon name="chevron-right" size={12} />
    </button>
  );
}

/** A muted "all clear" line with a check mark. */
export function AllClear({ children }: { children: ReactNode }) {
  return (
    <p className="tp-line tp-line--muted">
      <Icon name="check" size={12} />
      {children}
    </p>
  );
}
