// The Work page for servers without the one Work view: what needs the viewer, what is under way
// and what was done lately, narrowed by person, project and agent.
import { Fragment, useCallback, useMemo, useRef, useState } from "react";
import { HandedToYou } from "../../../agents/ownership";
import { useLive, useLiveWorkspace, type Approval } from "../../../lib/live";
import { agentsOf } from "../../../lib/live/lookups";
import { Badge, PaneHeader, Select, Skeleton } from "../../../ui";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../../ui/virtual";
import { useProjectList } from "../../projects/data";
import { TaskDialog } from "../../projects/Tasks";
import type { WorkItem } from "../../todos/client";
import { agentOfTodo } from "../../todos/client";
import { ApprovalRow, DecideButtons } from "../ApprovalRow";
import { countsLine } from "../sections";
import { useWorkItems } from "../useWorkItems";
import { EMPTY_TEXT, olderCounts, olderGroups, rowLine, rowSide } from "./phrases";
import "./older.css";

export interface OlderWorkPageProps {
  compact?: boolean;
}

type Line =
  | { kind: "head"; key: string; title: string; count: number; tone?: "warning" }
  | { kind: "approval"; key: string; approval: Approval }
  | { kind: "item"; key: string; item: WorkItem };

export function OlderWorkPage({ compact }: OlderWorkPageProps) {
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  const approvals = useLive((s) => s.approvals);
  const { projects } = useProjectList();
  const [mine, setMine] = useState(false);
  const [projectId, setProjectId] = useState("");
  const [agentId, setAgentId] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const closeTask = useCallback(() => setOpenId(null), []);

  const work = useWorkItems(
    {
      scope: projectId ? `project:${projectId}` : "all",
      q: "",
      agentId: agentId || null,
      personId: mine ? viewerId : null,
    },
    "work",
  );

  // Approvals belong to no project; under one only the listed tasks show. An agent filter keeps
  // that agent's runs.
  const shownApprovals = useMemo(
    () => (projectId ? [] : approvals.filter((a) => !agentId || a.run.agentMemberId === agentId)),
    [approvals, projectId, agentId],
  );
  const groups = useMemo(
    () => (work.items ? olderGroups(work.items, shownApprovals) : null),
    [work.items, shownApprovals],
  );

  const lines = useMemo(() => {
    const out: Line[] = [];
    if (!groups) return out;
    const head = (key: string, title: string, count: number, tone?: "warning") =>
      out.push({ kind: "head", key: `head:${key}`, title, count, tone });
    const needs = groups.approvals.length + groups.needs.length;
    if (needs > 0) head("needs", "Needs you", needs, "warning");
    for (const approval of groups.approvals)
      out.push({ kind: "approval", key: `run:${approval.run.id}`, approval });
    const items = (list: WorkItem[]) => {
      for (const item of list) out.push({ kind: "item", key: item.task.id, item });
    };
    items(groups.needs);
    if (groups.inProgress.length > 0) head("doing", "In progress", groups.inProgress.length);
    items(groups.inProgress);
    if (groups.done.length > 0) head("done", "Done lately", groups.done.length);
    items(groups.done);
    return out;
  }, [groups]);

  const scroller = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const heads = useMemo(() => lines.flatMap((l, i) => (l.kind === "head" ? [i] : [])), [lines]);
  const rowKey = useCallback((at: number) => lines[at]?.key ?? at, [lines]);
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list: listRef,
    estimate: (at) => (lines[at]?.kind === "head" ? 36 : 56),
    rowKey,
    heads,
  });

  const projectOptions = useMemo(
    () => [
      { value: "", label: "Every project" },
      ...(projects ?? [])
        .filter((p) => p.myRole !== null)
        .map((p) => ({ value: p.id, label: p.name })),
    ],
    [projects],
  );
  const agentOptions = useMemo(
    () => [
      { value: "", label: "Every agent" },
      ...agentsOf(members, viewerId).map((a) => ({ value: a.id, label: a.displayName })),
    ],
    [members, viewerId],
  );
  const agentName = (item: WorkItem) => {
    const id = agentOfTodo(item.task);
    return (id && members.get(id)?.displayName) || null;
  };
  const now = new Date();

  return (
    <div className="pm-older" data-compact={compact || undefined} ref={scroller}>
      <PaneHeader title="Work" subtitle={groups ? countsLine(olderCounts(groups)) : "Loading…"} />
      <div className="pm-older__filters" role="group" aria-label="Filters">
        <button
          type="button"
          className="pm-older__chip"
          aria-pressed={mine}
          onClick={() => setMine((on) => !on)}
        >
          Mine
        </button>
        <Select
          aria-label="Project"
          value={projectId}
          options={projectOptions}
          onChange={(e) => setProjectId(e.target.value)}
        />
        <Select
          aria-label="Agent"
          value={agentId}
          options={agentOptions}
          onChange={(e) => setAgentId(e.target.value)}
        />
      </div>
      <HandedToYou />
      {!work.items ? (
        work.error ? (
          <p className="pm-older__error" role="alert">
            {work.error}
          </p>
        ) : (
          <Skeleton label="Loading tasks" />
        )
      ) : lines.length === 0 ? (
        <p className="pm-older__empty">{EMPTY_TEXT}</p>
      ) : (
        <div className="pm-older__list" ref={listRef} role="list" aria-label="Work">
          {virtual.rows.map((row) => {
            const line = lines[row.index]!;
            const attrs = { [ROW_ATTRIBUTE]: row.index, ref: virtual.measure };
            return (
              <Fragment key={row.key}>
                {row.gap > 0 && (
                  <div className="pm-older__gap" style={{ height: row.gap }} aria-hidden />
                )}
                {line.kind === "head" ? (
                  <div {...attrs} className="pm-older__head" role="listitem" data-tone={line.tone}>
                    <h2 className="pm-older__head-title">{line.title}</h2>
                    <span className="pm-older__count">{line.count}</span>
                  </div>
                ) : line.kind === "approval" ? (
                  <div {...attrs} className="pm-older__row" role="listitem">
                    <ApprovalRow approval={line.approval} onDecided={work.reload} />
                  </div>
                ) : (
                  <ItemRow
                    attrs={attrs}
                    item={line.item}
                    line={rowLine(line.item, { viewerId, agentName: agentName(line.item), now })}
                    onOpen={setOpenId}
                    onDecided={work.reload}
                  />
                )}
              </Fragment>
            );
          })}
          {virtual.after > 0 && (
            <div className="pm-older__gap" style={{ height: virtual.after }} aria-hidden />
          )}
        </div>
      )}
      {openId && <TaskDialog todoId={openId} onClose={closeTask} />}
    </div>
  );
}

interface ItemRowProps {
  attrs: Record<string, unknown>;
  item: WorkItem;
  line: string;
  onOpen(taskId: string): void;
  onDecided(): void;
}

function ItemRow({ attrs, item, line, onOpen, onDecided }: ItemRowProps) {
  const side = rowSide(item);
  const task = item.task;
  return (
    <div
      {...attrs}
      className="pm-older__row"
      role="listitem"
      data-done={task.status === "done" || undefined}
    >
      <button type="button" className="pm-older__open" onClick={() => onOpen(task.id)}>
        <span className="pm-older__title">{task.title}</span>
        {line && <span className="pm-older__line">{line}</span>}
      </button>
      {side.kind === "approve" ? (
        <DecideButtons runId={side.runId} onDecided={onDecided} />
      ) : side.kind === "need" ? (
        <Badge tone="warning">{side.label}</Badge>
      ) : (
        <Badge tone={side.tone}>{side.label}</Badge>
      )}
    </div>
  );
}
