// The project head of the Work view (tile, name, lock, description and how much is done) and
// the scope tabs beside the jump menu.
import type { ReactNode } from "react";
import { Icon } from "../../ui";
import type { ProjectAnswer } from "../projects/types";
import { ProjectTile } from "./ProjectTile";

export function ScopeTab({
  selected,
  onClick,
  warning,
  children,
}: {
  selected: boolean;
  onClick(): void;
  warning?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="tab"
      className="pm-tab"
      aria-selected={selected}
      data-tone={warning ? "warning" : undefined}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function ProjectHeadView({
  project,
  progress,
  children,
}: {
  project: ProjectAnswer;
  progress: { done: number; total: number } | null;
  children: ReactNode;
}) {
  return (
    <section className="wk-project" aria-label={project.name}>
      <div className="wk-project__head">
        <ProjectTile name={project.name} size="lg" />
        <div className="wk-project__titles">
          <h2 className="wk-project__name">
            {project.name}
            {project.visibility === "private" && (
              <span className="wk-project__lock" title="Members only">
                <Icon name="lock" size={14} title="Members only" />
              </span>
            )}
          </h2>
          {project.description && <p className="wk-project__description">{project.description}</p>}
        </div>
        {progress && (
          <div className="wk-project__progress">
            <span>{`${progress.done} of ${progress.total} done`}</span>
            <meter
              className="wk-meter"
              min={0}
              max={Math.max(progress.total, 1)}
              value={progress.done}
              aria-label="Done"
            />
          </div>
        )}
      </div>
      {children}
    </section>
  );
}
