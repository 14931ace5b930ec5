// "What it looks like" previews: decorative figures, hidden from assistive technology.
import { Fragment, type ReactNode } from "react";
import { Icon, type IconName } from "../ui";

export interface FlowNode {
  icon: IconName;
  label: ReactNode;
  detail?: ReactNode;
}

export interface FlowFigureProps {
  nodes: readonly FlowNode[];
  caption: ReactNode;
  state: "on" | "off" | "warn";
  /** A name for the figure in the page's own markup; not read out. */
  title?: string;
}

export function FlowFigure({ nodes, caption, state, title }: FlowFigureProps) {
  return (
    <figure className="pm-flow" data-state={state} aria-hidden="true" data-title={title}>
      <div className="pm-flow__nodes">
        {nodes.map((n, i) => (
          <Fragment key={i}>
            {i > 0 && <span className="pm-flow__link" />}
            <div className="pm-flow__node">
              <Icon name={n.icon} size={20} />
              <span className="pm-flow__label">{n.label}</span>
              {n.detail && <span className="pm-flow__detail">{n.detail}</span>}
            </div>
          </Fragment>
        ))}
      </div>
      <figcaption className="pm-flow__caption">
        <span className="pm-flow__dot" />
        {caption}
      </figcaption>
    </figure>
  );
}

export interface ExampleFigureProps {
  caption?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
}

export function ExampleFigure({
  caption = "What it looks like",
  action,
  children,
}: ExampleFigureProps) {
  return (
    <figure className="pm-example" aria-hidden="true">
      <figcaption className="pm-example__caption">
        {caption}
        {action && <span className="pm-example__action">{action}</span>}
      </figcaption>
      <div className="pm-example__body" inert>
        {children}
      </div>
    </figure>
  );
}

export interface ExampleRowProps {
  tile?: ReactNode;
  icon?: IconName;
  title: ReactNode;
  detail?: ReactNode;
  trailing?: ReactNode;
}

export function ExampleRow({ tile, icon, title, detail, trailing }: ExampleRowProps) {
  return (
    <div className="pm-example__row">
      {tile ?? (icon && <Icon name={icon} size={18} />)}
      <span className="pm-example__text">
        <b>{title}</b>
        {detail && <span className="pm-example__detail">{detail}</span>}
      </span>
      {trailing && <span className="pm-example__trailing">{trailing}</span>}
    </div>
  );
}
