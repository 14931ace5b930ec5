// Section navigation for pages with several parts: a vertical tab list, or a select when
// narrow. Inside Settings ("hosted") only the content is drawn.
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { Icon, Select, useWidth, type IconName } from "../ui";
import { SECTION_SELECT_BELOW } from "./layout";
import type { MetaTone } from "./nav";

export interface SectionNavItem {
  id: string;
  label: string;
  icon?: IconName;
  meta?: string;
  tone?: MetaTone;
}

export interface SectionNavProps {
  sections: readonly SectionNavItem[];
  active: string;
  onSelect(id: string): void;
  header?: ReactNode;
  /** The tab list's accessible name. */
  label: string;
  narrow?: boolean;
  hosted?: boolean;
  children?: ReactNode;
}

/** The index a key moves to in a list of n, or -1 for keys it ignores. */
export function sectionKeyStep(key: string, at: number, n: number): number {
  if (n === 0) return -1;
  if (key === "ArrowDown") return (at + 1) % n;
  if (key === "ArrowUp") return (at - 1 + n) % n;
  if (key === "Home") return 0;
  if (key === "End") return n - 1;
  return -1;
}

export function optionLabel(s: SectionNavItem): string {
  return s.meta ? `${s.label} · ${s.meta}` : s.label;
}

export function SectionNav({
  sections,
  active,
  onSelect,
  header,
  label,
  narrow,
  hosted,
  children,
}: SectionNavProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const width = useWidth<null>(rootRef, () => null);
  useEffect(() => {
    contentRef.current?.scrollTo?.({ top: 0 });
  }, [active]);

  const content = (
    <div className="pm-section-nav__content" ref={contentRef}>
      {children}
    </div>
  );
  if (hosted) return content;

  const asSelect = narrow || (width !== null && width < SECTION_SELECT_BELOW);
  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = sections.findIndex((s) => s.id === active);
    const next = sectionKeyStep(e.key, at, sections.length);
    const section = sections[next];
    if (!section) return;
    e.preventDefault();
    onSelect(section.id);
    e.currentTarget.querySelectorAll<HTMLButtonElement>("[role=tab]")[next]?.focus();
  };
  return (
    <div className="pm-section-nav" data-narrow={asSelect ? "1" : undefined} ref={rootRef}>
      <div className="pm-section-nav__side">
        {header}
        {asSelect ? (
          <Select
            aria-label={label}
            value={active}
            options={sections.map((s) => ({ value: s.id, label: optionLabel(s) }))}
            onChange={(e) => onSelect(e.target.value)}
          />
        ) : (
          <div
            role="tablist"
            aria-orientation="vertical"
            aria-label={label}
            className="pm-section-nav__list"
            onKeyDown={onKey}
          >
            {sections.map((s) => (
              <button
                key={s.id}
                type="button"
                role="tab"
                className="pm-section-nav__tab"
                aria-selected={s.id === active}
                tabIndex={s.id === active ? 0 : -1}
                onClick={() => onSelect(s.id)}
              >
                {s.icon && <Icon name={s.icon} size={16} />}
                <span className="pm-section-nav__label">{s.label}</span>
                {s.meta && (
                  <span className="pm-section-nav__meta" data-tone={s.tone}>
                    {(s.tone === "on" || s.tone === "warn") && (
                      <span className="pm-section-nav__dot" aria-hidden />
                    )}
                    {s.meta}
                  </span>
                )}
              </button>
            ))}
          </div>
        )}
      </div>
      {content}
    </div>
  );
}
