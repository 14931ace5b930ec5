// The graph's canvas: zoom and pan (d3-zoom), dragging nodes (d3-drag), the list-box keys,
// the tooltip and the zoom buttons. React draws the shapes; d3 moves them between renders.
import { drag } from "d3-drag";
import { isTouchOnly } from "../../../composer/autofocus";
import { select, type Selection } from "d3-selection";
import "d3-transition";
import { zoom, zoomIdentity, zoomTransform, type ZoomBehavior } from "d3-zoom";
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
  type RefObject,
} from "react";
import type { Member } from "../../../lib/api/types";
import { reducedMotion } from "../../../lib/appearance";
import { IconButton } from "../../../ui";
import { tooltipLines, type GraphNames } from "./describe";
import { GraphDrawing, domId, translate } from "./GraphDrawing";
import {
  FIT_MS,
  LABEL_SCALE,
  SCALE_EXTENT,
  ZOOM_MS,
  ZOOM_STEP,
  fitTransform,
  keepPositions,
  panIntoView,
  tooltipPlace,
  type GraphKeep,
  type Transform,
} from "./layout";
import { placeWidth, type GraphLink, type GraphNode } from "./model";
import { measure, type Drawn } from "./useGraphLayout";

/** Place labels as the page measured them, so the next model starts with true widths. */
export const placeTextWidths = new Map<string, number>();

export interface GraphCanvasProps {
  drawn: Drawn;
  keep: GraphKeep;
  names: GraphNames;
  member(id: string): Member | undefined;
  selectedId: string | null;
  onSelect(id: string | null): void;
  found: ReadonlySet<string>;
  label: string;
  /** The canvas's box, measured for the layout too. */
  box: RefObject<HTMLDivElement | null>;
}

interface Tip {
  id: string;
  /** Within the canvas. */
  x: number;
  y: number;
  by: "pointer" | "keys";
}

type Svg = Selection<SVGSVGElement, unknown, null, undefined>;

const asZoom = (t: Transform) => zoomIdentity.translate(t.x, t.y).scale(t.k);

const touchOnly = () => isTouchOnly(window);

export function GraphCanvas({
  drawn,
  keep,
  names,
  member,
  selectedId,
  onSelect,
  found,
  label,
  box,
}: GraphCanvasProps) {
  const { model, sim } = drawn;
  const svgRef = useRef<SVGSVGElement>(null);
  const viewRef = useRef<SVGGElement>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const zoomRef = useRef<ZoomBehavior<SVGSVGElement, unknown> | null>(null);
  const idPrefix = useId().replace(/:/g, "");
  const [size, setSize] = useState(drawn.size);
  const [tip, setTip] = useState<Tip | null>(null);
  const [activeId, setActiveId] = useState<string | null>(null);
  // Labels are only made once they show: a large graph starts zoomed out.
  const [labels, setLabels] = useState(false);

  const svg = useCallback((): Svg => select(svgRef.current!), []);

  const draw = useCallback(() => {
    const root = svgRef.current;
    if (!root) return;
    select(root).selectAll<SVGGElement, GraphNode>(".pm-graph__node").attr("transform", translate);
    select(root)
      .selectAll<SVGLineElement, GraphLink>(".pm-graph__link")
      .attr("x1", (l) => l.source.x ?? 0)
      .attr("y1", (l) => l.source.y ?? 0)
      .attr("x2", (l) => l.target.x ?? 0)
      .attr("y2", (l) => l.target.y ?? 0);
  }, []);

  const fit = useCallback(
    (animate: boolean) => {
      const z = zoomRef.current;
      if (!z || !svgRef.current) return;
      const target = asZoom(fitTransform(model.nodes, measure(box.current)));
      if (animate && !reducedMotion()) z.transform(svg().transition().duration(FIT_MS), target);
      else z.transform(svg(), target);
    },
    [model, svg, box],
  );

  const zoomBy = useCallback(
    (factor: number) => {
      const z = zoomRef.current;
      if (!z) return;
      keep.zoomed = true;
      if (reducedMotion()) z.scaleBy(svg(), factor);
      else z.scaleBy(svg().transition().duration(ZOOM_MS), factor);
    },
    [keep, svg],
  );

  // Zoom and pan: the wheel only with Ctrl or Cmd (else the page scrolls), other gestures only
  // with the primary button, no double-click zoom.
  useLayoutEffect(() => {
    const root = svgRef.current!;
    const z = zoom<SVGSVGElement, unknown>()
      .scaleExtent(SCALE_EXTENT)
      .extent(() => {
        const s = measure(box.current);
        return [
          [0, 0],
          [s.width, s.height],
        ];
      })
      .filter((event: MouseEvent | WheelEvent) =>
        event.type === "wheel" ? event.ctrlKey || event.metaKey : !event.button,
      )
      .on("zoom", (event: { transform: Transform; sourceEvent: Event | null }) => {
        const t = event.transform;
        viewRef.current?.setAttribute("transform", `translate(${t.x},${t.y}) scale(${t.k})`);
        keep.transform = { k: t.k, x: t.x, y: t.y };
        if (event.sourceEvent) keep.zoomed = true;
        setLabels(t.k >= LABEL_SCALE);
      });
    select(root).call(z).on("dblclick.zoom", null);
    zoomRef.current = z;
    return () => {
      select(root).on(".zoom", null);
      zoomRef.current = null;
    };
  }, [keep, box]);

  // A new drawing: bind the nodes to their elements, measure the places, restore or fit the
  // view, redraw on later ticks and let nodes be dragged.
  useLayoutEffect(() => {
    const root = svgRef.current!;
    const nodes = select(root)
      .selectAll<SVGGElement, GraphNode>(".pm-graph__node")
      .datum(function () {
        return model.byId.get(this.dataset.id ?? "")!;
      });
    select(root)
      .selectAll<SVGLineElement, GraphLink>(".pm-graph__link")
      .datum(function () {
        return model.links[Number(this.dataset.index)]!;
      });
    nodes
      .filter((n) => n.type === "place")
      .each(function (n) {
        const text = this.querySelector<SVGTextContentElement>(".pm-graph__place");
        const measured = text?.getComputedTextLength?.() ?? 0;
        if (!text || measured <= 0) return;
        placeTextWidths.set(n.label, measured);
        const width = placeWidth(measured, !!n.private);
        if (Math.abs(width - (n.width ?? 0)) < 0.5) return;
        n.width = width;
        n.radius = Math.min(48, width / 2);
        const left = -width / 2;
        this.querySelector(".pm-graph__pill")?.setAttribute("x", String(left));
        this.querySelector(".pm-graph__pill")?.setAttribute("width", String(width));
        this.querySelector("g")?.setAttribute("transform", `translate(${left + 12},-7)`);
        text.setAttribute("x", String(left + 12 + (n.private ? 24 : 0)));
      });

    const z = zoomRef.current!;
    if (keep.zoomed && keep.transform) z.transform(select(root), asZoom(keep.transform));
    else z.transform(select(root), asZoom(fitTransform(model.nodes, measure(box.current))));

    sim.on("tick.draw", draw);
    nodes.call(
      drag<SVGGElement, GraphNode>()
        .on("start", (_event, d) => {
          if (!reducedMotion()) sim.alphaTarget(0.2).restart();
          d.fx = d.x;
          d.fy = d.y;
        })
        .on("drag", (event: { x: number; y: number }, d) => {
          d.fx = event.x;
          d.fy = event.y;
          if (reducedMotion()) {
            d.x = event.x;
            d.y = event.y;
            draw();
          }
        })
        .on("end", (_event, d) => {
          sim.alphaTarget(0);
          d.fx = null;
          d.fy = null;
          keepPositions(model.nodes, keep.positions);
        }),
    );
    return () => {
      sim.on("tick.draw", null);
      nodes.on(".drag", null);
    };
  }, [model, sim, keep, draw, box]);

  // A new size is fitted in the next frame, unless the user zoomed.
  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    let frame = 0;
    const observer = new ResizeObserver(() => {
      const next = measure(el);
      setSize((s) => (s.width === next.width && s.height === next.height ? s : next));
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (!keep.zoomed) fit(false);
      });
    });
    observer.observe(el);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [box, keep, fit]);

  const shownTip = tip && model.byId.has(tip.id) ? tip : null;
  const focusId = shownTip?.id ?? (selectedId && model.byId.has(selectedId) ? selectedId : null);
  const active = activeId ? (model.byId.get(activeId) ?? null) : null;

  // The hovered or selected node and its neighbours stand out; the rest dims.
  useEffect(() => {
    const root = svgRef.current;
    if (!root) return;
    const near = new Set<string>();
    if (focusId) {
      near.add(focusId);
      for (const n of model.neighbours.get(focusId) ?? []) near.add(n.node.id);
    }
    select(root)
      .selectAll<SVGGElement, GraphNode>(".pm-graph__node")
      .attr("data-dim", (n) => (focusId && !near.has(n.id) ? "" : null))
      .attr("data-hot", (n) => (n.id === focusId ? "" : null))
      .attr("data-active", (n) => (n.id === active?.id ? "" : null));
    select(root)
      .selectAll<SVGLineElement, GraphLink>(".pm-graph__link")
      .attr("data-dim", (l) =>
        focusId && l.source.id !== focusId && l.target.id !== focusId ? "" : null,
      );
  }, [focusId, active, model, drawn]);

  // The tooltip stays 8 px inside the canvas.
  useLayoutEffect(() => {
    const el = tipRef.current;
    if (!el || !shownTip) return;
    const at = tooltipPlace(
      shownTip,
      { width: el.offsetWidth, height: el.offsetHeight },
      measure(box.current),
    );
    el.style.left = `${at.left}px`;
    el.style.top = `${at.top}px`;
  }, [shownTip, box]);

  const onNodeHover = useCallback(
    (node: GraphNode | null, event: PointerEvent) => {
      if (!node) {
        setTip((t) => (t?.by === "pointer" ? null : t));
        return;
      }
      const rect = box.current?.getBoundingClientRect();
      setTip({
        id: node.id,
        x: event.clientX - (rect?.left ?? 0),
        y: event.clientY - (rect?.top ?? 0),
        by: "pointer",
      });
    },
    [box],
  );

  const onNodeClick = useCallback(
    (node: GraphNode) => {
      setActiveId(node.id);
      onSelect(selectedId === node.id ? null : node.id);
      svgRef.current?.focus({ preventScroll: true });
    },
    [onSelect, selectedId],
  );

  /** Keyboard: make a node the active one, pan it into view and show its tooltip. */
  const reach = (node: GraphNode) => {
    setActiveId(node.id);
    const root = svgRef.current!;
    const t = zoomTransform(root);
    let [x, y] = t.apply([node.x ?? 0, node.y ?? 0]);
    const pan = panIntoView({ x, y }, measure(box.current));
    const z = zoomRef.current;
    if (pan && z) {
      const moved = t.translate(pan.dx / t.k, pan.dy / t.k);
      if (reducedMotion()) z.transform(svg(), moved);
      else z.transform(svg().transition().duration(FIT_MS), moved);
      x += pan.dx;
      y += pan.dy;
    }
    setTip({ id: node.id, x, y, by: "keys" });
  };

  const onKeyDown = (event: KeyboardEvent<SVGSVGElement>) => {
    const list = model.nodes;
    const count = list.length;
    const at = active ? list.indexOf(active) : -1;
    let next: number | null = null;
    switch (event.key) {
      case "ArrowRight":
      case "ArrowDown":
        next = at < 0 ? 0 : (at + 1) % count;
        break;
      case "ArrowLeft":
      case "ArrowUp":
        next = at < 0 ? count - 1 : (at - 1 + count) % count;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = count - 1;
        break;
      case "Enter":
      case " ":
        if (!active) return;
        onSelect(active.id);
        break;
      case "Escape":
        if (!selectedId && !shownTip) return;
        onSelect(null);
        setTip(null);
        break;
      case "+":
      case "=":
        zoomBy(ZOOM_STEP);
        break;
      case "-":
        zoomBy(1 / ZOOM_STEP);
        break;
      default:
        return;
    }
    event.preventDefault();
    if (next !== null && count > 0) reach(list[next]!);
  };

  const lines = shownTip ? tooltipLines(model.byId.get(shownTip.id)!, model, names) : null;
  const tipId = `${idPrefix}-tip`;

  return (
    <>
      <svg
        ref={svgRef}
        className="pm-graph__svg"
        // Panned and zoomed: what reaches past its edge is meant to be cut.
        data-pans=""
        width={size.width}
        height={size.height}
        role="listbox"
        aria-label={label}
        aria-activedescendant={active ? domId(idPrefix, active) : undefined}
        aria-describedby={lines ? tipId : undefined}
        tabIndex={0}
        onKeyDown={onKeyDown}
        onClick={(event) => {
          if (event.target === svgRef.current) onSelect(null);
        }}
        onBlur={() => setTip((t) => (t?.by === "keys" ? null : t))}
      >
        <g ref={viewRef} role="presentation">
          <GraphDrawing
            model={model}
            names={names}
            member={member}
            selectedId={selectedId}
            found={found}
            idPrefix={idPrefix}
            labels={labels}
            onNodeClick={onNodeClick}
            onNodeHover={onNodeHover}
          />
        </g>
      </svg>
      {lines && (
        <div ref={tipRef} id={tipId} className="pm-graph__tooltip" role="tooltip">
          <span className="pm-graph__tooltip-main">{lines[0]}</span>
          <span className="pm-graph__tooltip-detail">{lines[1]}</span>
        </div>
      )}
      <div className="pm-graph__zoom">
        <IconButton icon="zoom-in" label="Zoom in" size="sm" onClick={() => zoomBy(ZOOM_STEP)} />
        <IconButton
          icon="zoom-out"
          label="Zoom out"
          size="sm"
          onClick={() => zoomBy(1 / ZOOM_STEP)}
        />
        <IconButton
          icon="maximize-2"
          label="Fit everything in view"
          size="sm"
          onClick={() => {
            keep.zoomed = false;
            fit(true);
          }}
        />
      </div>
    </>
  );
}

export function GraphHint() {
  const touch = useMemo(touchOnly, []);
  return (
    <p className="pm-graph__hint">
      {touch
        ? "Drag to move things, pinch to zoom, tap to see what something connects to."
        : "Drag to move things · pinch or ⌘/Ctrl + scroll to zoom · arrow keys step through, Enter selects"}
    </p>
  );
}
