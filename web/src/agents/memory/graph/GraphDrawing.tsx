// The graph's shapes: links, then nodes as options of the canvas's list box. Positions are the
// simulation's at render time; between renders the canvas moves them with d3.
import { memo, type PointerEvent } from "react";
import { Icon } from "../../../ui";
import { avatarColor, initialsOf } from "../../../ui/avatar/hashes";
import type { Member } from "../../../lib/api/types";
import { episodeKindInfo } from "../rules";
import { cut, nodeName, personLabel, type GraphNames } from "./describe";
import type { GraphLink, GraphModel, GraphNode } from "./model";

export interface GraphDrawingProps {
  model: GraphModel;
  names: GraphNames;
  member(id: string): Member | undefined;
  selectedId: string | null;
  /** Nodes search marks. */
  found: ReadonlySet<string>;
  /** Makes the options' element ids unique in the page. */
  idPrefix: string;
  /** Zoomed in far enough for labels beside the memories. */
  labels: boolean;
  onNodeClick(node: GraphNode): void;
  onNodeHover(node: GraphNode | null, event: PointerEvent): void;
}

export const domId = (prefix: string, node: GraphNode) =>
  `${prefix}-${node.id.replace(/[^\w-]/g, "_")}`;

export const translate = (n: GraphNode) => `translate(${n.x ?? 0},${n.y ?? 0})`;

function Line({ link, index }: { link: GraphLink; index: number }) {
  return (
    <line
      className={`pm-graph__link pm-graph__link--${link.type}`}
      data-index={index}
      x1={link.source.x ?? 0}
      y1={link.source.y ?? 0}
      x2={link.target.x ?? 0}
      y2={link.target.y ?? 0}
    />
  );
}

const PLACE_HEIGHT = 22;

function Shape({
  node,
  names,
  member,
  labels,
}: { node: GraphNode } & Pick<GraphDrawingProps, "names" | "member" | "labels">) {
  switch (node.type) {
    case "memory":
      return (
        <>
          {node.core && <circle className="pm-graph__core" r={node.radius + 3.5} />}
          <circle className="pm-graph__dot" r={node.radius} />
          {labels && (
            <text className="pm-graph__label" x={node.radius + 5} y={4}>
              {cut(node.label, 26)}
            </text>
          )}
        </>
      );
    case "older":
      return (
        <>
          <circle className="pm-graph__dot" r={node.radius} />
          {labels && (
            <text className="pm-graph__label" x={node.radius + 5} y={4}>
              {cut(node.label, 26)}
            </text>
          )}
        </>
      );
    case "episode":
      return (
        <>
          <rect className="pm-graph__box" x={-15} y={-15} width={30} height={30} rx={8} />
          <g transform="translate(-8,-8)">
            <Icon name={episodeKindInfo(node.episodeKind).icon} size={16} />
          </g>
          <text className="pm-graph__name" y={29}>
            {cut(node.label, 26)}
          </text>
        </>
      );
    case "person": {
      const m = member(node.ref);
      const agent = m?.kind === "agent";
      return (
        <>
          <circle
            className="pm-graph__face"
            data-color={agent ? "agent" : avatarColor(m?.handle, node.label)}
            r={node.radius}
          />
          <text className="pm-graph__initials" y={3.5}>
            {initialsOf(node.label)}
          </text>
          <text className="pm-graph__name" y={node.radius + 13}>
            {cut(personLabel(node, names), 26)}
          </text>
        </>
      );
    }
    case "place": {
      const w = node.width ?? 0;
      const left = -w / 2;
      return (
        <>
          <rect
            className="pm-graph__pill"
            x={left}
            y={-PLACE_HEIGHT / 2}
            width={w}
            height={PLACE_HEIGHT}
            rx={PLACE_HEIGHT / 2}
          />
          {node.private && (
            <g transform={`translate(${left + 12},-7)`}>
              <Icon name="lock" size={14} />
            </g>
          )}
          <text className="pm-graph__place" x={left + 12 + (node.private ? 24 : 0)} y={4}>
            {node.label}
          </text>
        </>
      );
    }
  }
}

/** Re-renders only when the model, selection, search or names change, not on hover. */
export const GraphDrawing = memo(function GraphDrawing(props: GraphDrawingProps) {
  const { model, names, member, selectedId, found, idPrefix, labels, onNodeClick, onNodeHover } =
    props;
  return (
    <>
      <g className="pm-graph__links" aria-hidden>
        {model.links.map((l, i) => (
          <Line key={`${l.source.id}>${l.target.id}`} link={l} index={i} />
        ))}
      </g>
      <g className="pm-graph__nodes" role="presentation">
        {model.nodes.map((n) => (
          <g
            key={n.id}
            id={domId(idPrefix, n)}
            role="option"
            aria-label={nodeName(n)}
            aria-selected={selectedId === n.id}
            className={`pm-graph__node pm-graph__node--${n.type}`}
            data-id={n.id}
            data-kind={n.memoryKind ?? n.episodeKind}
            data-core={n.core || undefined}
            data-old={n.old || undefined}
            data-private={n.private || undefined}
            data-found={found.has(n.id) || undefined}
            transform={translate(n)}
            onClick={(event) => {
              event.stopPropagation();
              onNodeClick(n);
            }}
            onPointerEnter={(event) => onNodeHover(n, event)}
            onPointerMove={(event) => onNodeHover(n, event)}
            onPointerLeave={(event) => onNodeHover(null, event)}
          >
            <Shape node={n} names={names} member={member} labels={labels} />
          </g>
        ))}
      </g>
    </>
  );
});
