// Beside the canvas: what the graph connects, or what the selected node is and connects to.
import { countOf } from "../../../lib/dates";
import { Button, Isolate } from "../../../ui";
import {
  episodeKindInfo,
  episodeRoleLabel,
  memoryDate,
  memorySpan,
  type NamedPerson,
} from "../rules";
import type { Episode, HiddenCounts, MemoryRecord } from "../types";
import { scopeLine, sourceLine, stateParts, type Namer } from "../view/phrases";
import {
  connectionGroups,
  memoriesCount,
  noConnectionsText,
  nodeName,
  overview,
  peopleCount,
  personFacts,
  type GraphNames,
} from "./describe";
import type { GraphModel, GraphNode } from "./model";

export interface GraphPanelProps {
  model: GraphModel;
  selected: GraphNode | null;
  onSelect(id: string | null): void;
  names: GraphNames;
  /** For the memory list's lines. */
  namer: Namer;
  episodes: readonly Episode[];
  live: readonly MemoryRecord[];
  namedIn(content: string): NamedPerson[];
  hidden: HiddenCounts | undefined;
  showMemory(id: string): void;
  openEpisode(id: string): void;
}

function NodeButton({ node, onSelect }: { node: GraphNode; onSelect(id: string): void }) {
  return (
    <button type="button" className="pm-graph__panel-link" onClick={() => onSelect(node.id)}>
      {nodeName(node)}
    </button>
  );
}

export function GraphPanel(props: GraphPanelProps) {
  return (
    <aside
      className="pm-graph__panel"
      aria-label={props.selected ? "What it connects to" : "What it connects"}
    >
      {props.selected ? <Selected {...props} node={props.selected} /> : <Overview {...props} />}
    </aside>
  );
}

function Overview({ model, names, hidden, onSelect }: GraphPanelProps) {
  const o = overview(model, names, hidden);
  return (
    <>
      <h3 className="pm-graph__panel-head">What it connects</h3>
      <ul className="pm-graph__counts">
        <li>{memoriesCount(o.counts.memories)}</li>
        <li>{countOf(o.counts.conversations, "conversation")}</li>
        <li>{peopleCount(o.counts.people)}</li>
        <li>{countOf(o.counts.places, "place")}</li>
      </ul>
      {o.learnedMost && (
        <section className="pm-graph__panel-part">
          <h4>Learned most from</h4>
          <NodeButton node={o.learnedMost.node} onSelect={onSelect} />
          <p className="pm-graph__panel-note">{memoriesCount(o.learnedMost.memories)}</p>
        </section>
      )}
      {o.mostConnected && (
        <section className="pm-graph__panel-part">
          <h4>Most connected, besides you</h4>
          <NodeButton node={o.mostConnected.node} onSelect={onSelect} />
          <p className="pm-graph__panel-note">{countOf(o.mostConnected.links, "connection")}</p>
        </section>
      )}
      {o.fromPrivate && (
        <section className="pm-graph__panel-part">
          <h4>From private places</h4>
          <p className="pm-graph__panel-note">{o.fromPrivate}</p>
        </section>
      )}
      {o.noSource.length > 0 && (
        <section className="pm-graph__panel-part">
          <h4>No source drawn</h4>
          <ul className="pm-graph__panel-list">
            {o.noSource.map(({ node, reason }) => (
              <li key={node.id}>
                <NodeButton node={node} onSelect={onSelect} />
                <span className="pm-graph__panel-note">{reason}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      {o.hidden && <p className="pm-graph__panel-note">{o.hidden}</p>}
      <p className="pm-graph__panel-hint">Select anything to see what it connects to.</p>
    </>
  );
}

function Details(props: GraphPanelProps & { node: GraphNode }) {
  const { node, names, namer } = props;
  switch (node.type) {
    case "memory": {
      const m = node.memory!;
      const source = sourceLine(m, namer);
      return (
        <>
          <p className="pm-graph__panel-text">{m.content}</p>
          <p className="pm-graph__panel-note">{scopeLine(m, namer)}</p>
          {source.episodeId ? (
            <button
              type="button"
              className="pm-graph__panel-link"
              onClick={() => props.openEpisode(source.episodeId!)}
            >
              {source.text}
            </button>
          ) : (
            <p className="pm-graph__panel-note">{source.text}</p>
          )}
          <p className="pm-graph__panel-note">
            {stateParts(m, namer, names.now).map((part, i) => (
              <span key={i} data-warn={part.warn || undefined}>
                {i > 0 && " · "}
                {part.text}
              </span>
            ))}
          </p>
          <Button size="sm" variant="secondary" onClick={() => props.showMemory(m.id)}>
            Show in the list
          </Button>
        </>
      );
    }
    case "older": {
      const m = node.memory!;
      return (
        <>
          <p className="pm-graph__panel-text">{m.content}</p>
          <p className="pm-graph__panel-note">
            Held {memoryDate(m.createdAt, names.now)} to {memoryDate(m.supersededAt, names.now)}. No
            run gets it now.
          </p>
        </>
      );
    }
    case "episode": {
      const e = node.episode!;
      const kind = episodeKindInfo(e.kind).label.toLowerCase();
      return (
        <>
          <p className="pm-graph__panel-note">
            {names.place(e.roomId, e.where).label} ·{" "}
            {memorySpan(e.startedAt, e.lastActivityAt, names.now)} · {episodeRoleLabel(e.roles)}
          </p>
          <p className="pm-graph__panel-text">
            {e.summary || "No summary yet, so nothing learned from it so far."}
          </p>
          <Button size="sm" variant="secondary" onClick={() => props.openEpisode(e.id)}>
            Open the {kind}
          </Button>
        </>
      );
    }
    case "person":
      return (
        <p className="pm-graph__panel-note">
          {personFacts(node.ref, props.episodes, props.live, props.namedIn, names.agentName)}
        </p>
      );
    case "place":
      return (
        <>
          <p className="pm-graph__panel-note">{node.private ? "Private place" : "Room"}</p>
          {node.private && (
            <p className="pm-graph__panel-text">
              What <Isolate>{names.agentName}</Isolate> learned here reaches only people who can
              read it. You can, so you see it.
            </p>
          )}
        </>
      );
  }
}

function Selected(props: GraphPanelProps & { node: GraphNode }) {
  const { node, model, names, onSelect } = props;
  const groups = connectionGroups(node, model, names.agentName);
  return (
    <>
      <h3 className="pm-graph__panel-head">{nodeName(node)}</h3>
      <Details {...props} />
      {groups.length ? (
        groups.map((g) => (
          <section key={g.title} className="pm-graph__panel-part">
            <h4>{g.title}</h4>
            <ul className="pm-graph__panel-list">
              {g.items.map(({ node: other, relation }) => (
                <li key={other.id}>
                  <NodeButton node={other} onSelect={onSelect} />
                  <span className="pm-graph__panel-note">{relation}</span>
                </li>
              ))}
            </ul>
          </section>
        ))
      ) : (
        <p className="pm-graph__panel-note">{noConnectionsText(node)}</p>
      )}
      <Button size="sm" variant="ghost" onClick={() => onSelect(null)}>
        Back to the overview
      </Button>
    </>
  );
}
