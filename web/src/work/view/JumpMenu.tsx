// "Jump to project": the viewer's projects, those listed in the workspace, and "New project".
import { useEffect, useId, useRef, useState } from "react";
import { Icon, menuKeyDown } from "../../ui";
import type { ProjectSummary } from "../projects/types";
import { ProjectTile } from "./ProjectTile";
import { openTasksOf, splitProjects } from "./projectsTable";

export interface JumpMenuProps {
  projects: readonly ProjectSummary[] | null;
  /** The scope's project, shown on the button instead of "Jump to project". */
  current: ProjectSummary | null;
  onChoose(project: ProjectSummary): void;
  onNew(): void;
}

export function JumpMenu({ projects, current, onChoose, onNew }: JumpMenuProps) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const id = useId();
  const { mine, listed } = splitProjects(projects);

  useEffect(() => {
    if (!open) return;
    menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const onDown = (e: PointerEvent) => {
      const target = e.target as Node;
      if (!menu.current?.contains(target) && !button.current?.contains(target)) setOpen(false);
    };
    document.addEventListener("pointerdown", onDown);
    return () => document.removeEventListener("pointerdown", onDown);
  }, [open]);

  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  const choose = (p: ProjectSummary) => {
    setOpen(false);
    onChoose(p);
  };
  const item = (p: ProjectSummary) => {
    const count = openTasksOf(p);
    return (
      <button
        key={p.id}
        type="button"
        role="menuitem"
        tabIndex={-1}
        className="wk-jump__item"
        onClick={() => choose(p)}
      >
        <ProjectTile name={p.name} size="sm" />
        <span className="wk-jump__name">
          {p.name}
          {p.state === "archived" ? " (archived)" : ""}
        </span>
        {count !== null && <span className="wk-jump__count">{count}</span>}
      </button>
    );
  };

  return (
    <div className="wk-jump">
      <button
        ref={button}
        type="button"
        className="wk-jump__button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        onClick={() => setOpen(!open)}
      >
        {current ? (
          <>
            <ProjectTile name={current.name} size="sm" />
            {current.name}
          </>
        ) : (
          "Jump to project"
        )}
        <Icon name="chevron-down" size={14} />
      </button>
      {open && (
        <div
          ref={menu}
          id={id}
          role="menu"
          aria-label="Jump to project"
          className="wk-jump__menu"
          onKeyDown={(e) => menuKeyDown(e, close)}
        >
          {mine.length === 0 && <p className="wk-jump__empty">You're not in a project yet.</p>}
          {mine.map(item)}
          {listed.length > 0 && (
            <>
              <div className="wk-jump__group" role="presentation">
                Listed in the workspace
              </div>
              {listed.map(item)}
            </>
          )}
          <div className="wk-jump__separator" role="separator" />
          <button
            type="button"
            role="menuitem"
            tabIndex={-1}
            className="wk-jump__item"
            onClick={() => {
              setOpen(false);
              onNew();
            }}
          >
            <Icon name="plus" size={14} />
            New project
          </button>
        </div>
      )}
    </div>
  );
}
