// The memory view's graph tab: search, layer and kind chips, the canvas with its side panel,
// and the key.
import { useCallback, useMemo, useRef, useState } from "react";
import { useLiveWorkspace } from "../../../lib/live";
import { TextInput, Isolate } from "../../../ui";
import { MEMORY_KINDS, MEMORY_KIND_INFO, peopleNamer } from "../rules";
import type { MemoryKind } from "../types";
import { useMemory } from "../view/context";
import type { Namer } from "../view/phrases";
import { canvasLabel, type GraphNames } from "./describe";
import { GraphCanvas, GraphHint, placeTextWidths } from "./GraphCanvas";
import { GraphPanel } from "./GraphPanel";
import { graphKeep } from "./layout";
import {
  DEFAULT_LAYERS,
  buildGraph,
  estimateTextWidth,
  graphKindCounts,
  matchesSearch,
  type GraphLayers,
} from "./model";
import { useGraphLayout } from "./useGraphLayout";
import "./graph.css";

const LAYERS: readonly [keyof GraphLayers, string][] = [
  ["conversations", "Conversations"],
  ["people", "People"],
  ["places", "Places"],
  ["history", "Replaced and expired"],
];

const placeText = (label: string) => placeTextWidths.get(label) ?? estimateTextWidth(label);

export function GraphTab() {
  const ctx = useMemory();
  const live = useLiveWorkspace();
  const server = live.account.server;
  const workspaceId = live.workspaceId;
  const agentId = ctx.agent.id;
  const agentName = ctx.agent.displayName;
  const keep = useMemo(
    () => graphKeep(server, workspaceId, agentId),
    [server, workspaceId, agentId],
  );
  const [query, setQuery] = useState("");
  const [layers, setLayers] = useState<GraphLayers>(DEFAULT_LAYERS);
  const [hiddenKinds, setHiddenKinds] = useState<ReadonlySet<MemoryKind>>(new Set());
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);

  const { live: memories, replaced, episodes, people, place } = ctx;
  // Expiry is judged when the data changes, not on every render.
  const now = useMemo(() => new Date(), [memories]); // eslint-disable-line react-hooks/exhaustive-deps
  const kinds = useMemo(
    () => new Set(MEMORY_KINDS.filter((k) => !hiddenKinds.has(k))),
    [hiddenKinds],
  );
  const model = useMemo(
    () =>
      buildGraph(
        { live: memories, replaced, episodes, people, agentId, place, now },
        { kinds, layers },
        placeText,
      ),
    [memories, replaced, episodes, people, agentId, place, now, kinds, layers],
  );
  const counts = useMemo(
    () => graphKindCounts(memories, layers.history, now),
    [memories, layers.history, now],
  );
  const drawn = useGraphLayout(model, keep, box);

  const names = useMemo<GraphNames>(
    () => ({
      agentName,
      ownerName: ctx.ownerName,
      viewerId: ctx.viewerId,
      name: ctx.name,
      place,
      now,
    }),
    [agentName, ctx.ownerName, ctx.viewerId, ctx.name, place, now],
  );
  const namer = useMemo<Namer>(
    () => ({
      agentName,
      ownerName: ctx.ownerName,
      ownerId: ctx.agent.agent?.ownerMemberId ?? null,
      viewerId: ctx.viewerId,
      isOwner: ctx.isOwner,
      who: ctx.who,
      place,
    }),
    [agentName, ctx.ownerName, ctx.agent, ctx.viewerId, ctx.isOwner, ctx.who, place],
  );
  const namedIn = useMemo(() => peopleNamer(people), [people]);

  const shown = drawn?.model;
  const found = useMemo(
    () => new Set((shown?.nodes ?? []).filter((n) => matchesSearch(n, query)).map((n) => n.id)),
    [shown, query],
  );
  const selected = (selectedId && shown?.byId.get(selectedId)) || null;
  const onSelect = useCallback((id: string | null) => setSelectedId(id), []);

  const anything = memories.length > 0 || episodes.length > 0;
  const empty = model.nodes.length === 0;

  return (
    <div className="pm-graph">
      <p className="pm-graph__lead">
        How <Isolate>{agentName}</Isolate>'s memories connect: each one to the conversation it was
        learned in, the people it's about or who added it, and where it came from. Like the list, it
        shows only what you could read yourself.
      </p>
      <div className="pm-graph__bar">
        <TextInput
          type="search"
          className="pm-graph__search"
          aria-label="Find in the graph"
          placeholder="Find in the graph"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <div className="pm-graph__chips" role="group" aria-label="Layers">
          {LAYERS.map(([key, text]) => (
            <button
              key={key}
              type="button"
              className="pm-graph__chip"
              aria-pressed={layers[key]}
              onClick={() => setLayers((l) => ({ ...l, [key]: !l[key] }))}
            >
              {text}
            </button>
          ))}
        </div>
        <div className="pm-graph__chips" role="group" aria-label="Kinds">
          {MEMORY_KINDS.filter((k) => counts[k] > 0).map((k) => (
            <button
              key={k}
              type="button"
              className="pm-graph__chip"
              data-kind={k}
              aria-pressed={!hiddenKinds.has(k)}
              onClick={() =>
                setHiddenKinds((h) => {
                  const next = new Set(h);
                  if (next.has(k)) next.delete(k);
                  else next.add(k);
                  return next;
                })
              }
            >
              <span className="pm-graph__swatch" aria-hidden />
              {MEMORY_KIND_INFO[k].plural} <span className="pm-graph__chip-count">{counts[k]}</span>
            </button>
          ))}
        </div>
      </div>
      <div className="pm-graph__body">
        <div className="pm-graph__frame">
          <div className="pm-graph__canvas" ref={box}>
            {empty ? (
              <p className="pm-graph__empty">
                {anything
                  ? "Nothing to draw. Turn a kind or a layer back on."
                  : "Nothing to draw yet."}
              </p>
            ) : drawn ? (
              <GraphCanvas
                drawn={drawn}
                keep={drawn.keep}
                names={names}
                member={ctx.member}
                selectedId={selected?.id ?? null}
                onSelect={onSelect}
                found={found}
                label={canvasLabel(drawn.model, agentName)}
                box={box}
              />
            ) : (
              <p className="pm-graph__empty" role="status">
                Laying out the graph…
              </p>
            )}
          </div>
          <GraphHint />
        </div>
        {shown && !empty && (
          <GraphPanel
            model={shown}
            selected={selected}
            onSelect={onSelect}
            names={names}
            namer={namer}
            episodes={episodes}
            live={memories}
            namedIn={namedIn}
            hidden={ctx.numbers?.hidden}
            showMemory={ctx.showMemory}
            openEpisode={ctx.openEpisode}
          />
        )}
      </div>
      <GraphKey />
    </div>
  );
}

function GraphKey() {
  return (
    <ul className="pm-graph__key" aria-label="Key">
      <li>
        <span className="pm-graph__key-size" aria-hidden />
        Size: times recalled
      </li>
      <li>
        <span className="pm-graph__key-core" aria-hidden />
        Core (pinned)
      </li>
      <li>
        <span className="pm-graph__key-line pm-graph__key-line--learned" aria-hidden />
        Learned in
      </li>
      <li>
        <span className="pm-graph__key-line pm-graph__key-line--about" aria-hidden />
        Names them
      </li>
      <li>
        <span className="pm-graph__key-line pm-graph__key-line--took" aria-hidden />
        Took part, added it, or where
      </li>
      <li>
        <span className="pm-graph__key-line pm-graph__key-line--replaced" aria-hidden />
        Replaced by
      </li>
    </ul>
  );
}
