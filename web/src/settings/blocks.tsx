// The building blocks every settings page uses: section heads, groups and rows.
import { createContext, useContext, type ReactNode } from "react";
import { Badge, Icon, type IconName } from "../ui";

/** The icon of the navigation entry being shown, for section heads. */
export const SettingsEntryIcon = createContext<IconName | null>(null);

export interface SectionHeadProps {
  title: ReactNode;
  badge?: ReactNode;
  sub?: ReactNode;
  action?: ReactNode;
}

export function SectionHead({ title, badge, sub, action }: SectionHeadProps) {
  const icon = useContext(SettingsEntryIcon);
  return (
    <header className="pm-settings-head">
      {icon && <Icon name={icon} size={20} className="pm-settings-head__icon" />}
      <div className="pm-settings-head__text">
        <h2 className="pm-settings-head__title">
          {title}
          {badge && <Badge>{badge}</Badge>}
        </h2>
        {sub && <p className="pm-settings-head__sub">{sub}</p>}
      </div>
      {action && <div className="pm-settings-head__action">{action}</div>}
    </header>
  );
}

export interface SettingsGroupProps {
  title?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
}

export function SettingsGroup({ title, action, children }: SettingsGroupProps) {
  return (
    <section className="pm-settings-group" data-settings-group="">
      {(title || action) && (
        <div className="pm-settings-group__head">
          {title && (
            <h3 className="pm-settings-group__title" data-settings-group-title="">
              {title}
            </h3>
          )}
          {action && <div className="pm-settings-group__action">{action}</div>}
        </div>
      )}
      <div className="pm-settings-group__rows">{children}</div>
    </section>
  );
}

export interface SettingsRowProps {
  icon?: IconName;
  /** Drawn before the title in place of an icon (an avatar, a tile). */
  leading?: ReactNode;
  title: ReactNode;
  detail?: ReactNode;
  trailing?: ReactNode;
  /** Makes the row a button with a chevron. */
  onClick?: () => void;
}

export function SettingsRow({ icon, leading, title, detail, trailing, onClick }: SettingsRowProps) {
  const body = (
    <>
      {leading ?? (icon && <Icon name={icon} size={18} className="pm-settings-row__icon" />)}
      <span className="pm-settings-row__text">
        <span className="pm-settings-row__title" data-settings-row-title="">
          {title}
        </span>
        {detail && <span className="pm-settings-row__detail">{detail}</span>}
      </span>
      {trailing && <span className="pm-settings-row__trailing">{trailing}</span>}
      {onClick && <Icon name="chevron-right" size={16} className="pm-settings-row__chevron" />}
    </>
  );
  if (onClick) {
    return (
      <button
        type="button"
        className="pm-settings-row pm-settings-row--button"
        data-settings-row=""
        onClick={onClick}
      >
        {body}
      </button>
    );
  }
  return (
    <div className="pm-settings-row" data-settings-row="">
      {body}
    </div>
  );
}

/** The quiet line under a sign-out button saying what it signs out of. */
export function SignOutNoteRow({ children }: { children: ReactNode }) {
  return (
    <p className="pm-settings-note" data-settings-row="">
      <Icon name="info" size={14} />
      {children}
    </p>
  );
}

/** A part of a page, marked so search can scroll to it. */
export function SettingsPart({ partKey, children }: { partKey: string; children: ReactNode }) {
  return (
    <div className="pm-settings-part" data-settings-part={partKey}>
      {children}
    </div>
  );
}
