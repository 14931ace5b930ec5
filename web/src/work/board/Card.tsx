// A task on the board: what it is, where it stands, and who is on it.
import { memo, type DragEvent, type ReactNode } from "react";
import { avatarColor } from "../../ui/avatar/hashes";
import { Avatar, Badge, personAvatar, type AvatarPerson } from "../../ui";
import type { Todo } from "../../lib/api/types";
import { plainExcerpt } from "../../lib/markdown/text";
import type { WorkItem } from "../todos/client";
import { agentOf, agentStateLabel, assigneesOf, subtasksOf } from "../todos/rules";
import { dateText } from "../view/dates";
import { needsLabel, needsViewer } from "../view/needs";
import type { SubtaskCount } from "../view/order";
import { planningUnderWay } from "../view/sections";
import { stageLabel, stageOf } from "../view/stages";
import { DRAG_TYPE } from "./board";

export const DESCRIPTION_MAX = 220;
const SHOWN_PEOPLE = 3;

/** Names the board reads from the workspace, once for all its cards. */
export interface Names {
  member(id: string | null | undefined): AvatarPerson | undefined;
  name(id: string | null | undefined): string;
  room(id: string): string | null;
}

export interface CardContext {
  names: Names;
  /** The scope's project: its own tasks don't repeat its name. */
  projectId: string | null;
  ownColumns: boolean;
  now: Date;
  children: ReadonlyMap<string, SubtaskCount>;
  open(taskId: string): void;
}

const str = (value: unknown): string | null => (typeof value === "string" && value ? value : null);

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" ? (value as Record<string, unknown>) : null;

export const isEditable = (task: Todo): boolean => task.canEdit !== false;

/** The description as plain text, first 220 characters. */
export function cardDescription(task: Todo): string | null {
  const notes = plainExcerpt(str(task.notes) ?? "");
  return notes ? notes.slice(0, DESCRIPTION_MAX) : null;
}

export function plannersOf(task: Todo): string[] {
  const ids = record(task.planning)?.agentIds;
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : [];
}

function sourceText(task: Todo, names: Names): string | null {
  const source = record(task.source);
  const roomId = str(source?.roomId);
  const room = roomId ? names.room(roomId) : null;
  if (room) return `#${room}`;
  return str(source?.messageId) ? "a message" : null;
}

function subtaskCount(task: Todo, children: ReadonlyMap<string, SubtaskCount>): string | null {
  const own = subtasksOf(task);
  const count = own && own.total > 0 ? own : children.get(task.id);
  return count && count.total > 0 ? `${count.done}/${count.total}` : null;
}

function Meta({ item, ctx }: { item: WorkItem; ctx: CardContext }) {
  const { task } = item;
  const parts: ReactNode[] = [];
  const ref = str(task.ref);
  if (ref) parts.push(<span key="ref">{ref}</span>);
  const projectName = str(item.projectName);
  if (projectName && task.projectId !== ctx.projectId) {
    parts.push(
      <span key="project" className="pm-board__project">
        <span
          className="pm-board__tile"
          aria-hidden="true"
          style={{ background: `var(--avatar-${avatarColor(null, projectName)})` }}
        >
          {projectName[0]!.toUpperCase()}
        </span>
        {projectName}
      </span>,
    );
  }
  const statusName = str(item.statusName);
  if (!ctx.ownColumns && statusName && statusName !== stageLabel(stageOf(task))) {
    parts.push(
      <Badge key="status" tone="neutral">
        {statusName}
      </Badge>,
    );
  }
  const date = dateText(task, ctx.now);
  if (date) {
    parts.push(
      <span key="date" data-overdue={date.overdue || undefined}>
        {date.text}
      </span>,
    );
  }
  if (task.priority === "high") parts.push(<span key="high"> High</span>);
  const source = sourceText(task, ctx.names);
  if (source) parts.push(<span key="source">{source}</span>);
  const subs = subtaskCount(task, ctx.children);
  if (subs) parts.push(<span key="subs">{subs}</span>);
  const deps = Array.isArray(task.dependsOn) ? (task.dependsOn as { status?: unknown }[]) : [];
  const waits = deps.filter((d) => d?.status === "open").length;
  if (waits > 0) parts.push(<span key="waits"> Waits on {waits}</span>);
  if (parts.length === 0) return null;
  return <div className="pm-board__meta">{parts}</div>;
}

function Foot({ item, ctx }: { item: WorkItem; ctx: CardContext }) {
  const { task } = item;
  const agent = agentOf(task);
  const agentId = str(agent?.memberId);
  let status: ReactNode = null;
  if (needsViewer(item)) {
    status = <Badge tone="warning">{needsLabel(item)}</Badge>;
  } else if (agentId) {
    const state = agentStateLabel(task);
    status = (
      <span className="pm-board__agent">
        ✦ {ctx.names.name(agentId)}
        {state ? ` · ${state.label.toLocaleLowerCase()}` : ""}
      </span>
    );
  } else if (planningUnderWay(task)) {
    status = <span className="pm-board__agent">✦ Planning</span>;
  }
  const assignees = assigneesOf(task);
  const planners = plannersOf(task);
  const hidden =
    Math.max(0, assignees.length - SHOWN_PEOPLE) + Math.max(0, planners.length - SHOWN_PEOPLE);
  const shown = [
    ...assignees.slice(0, SHOWN_PEOPLE).map((id) => ({ id, agent: false })),
    ...(agentId ? [{ id: agentId, agent: true }] : []),
    ...planners.slice(0, SHOWN_PEOPLE).map((id) => ({ id, agent: true })),
  ];
  if (!status && shown.length === 0) return null;
  return (
    <div className="pm-board__foot">
      {status}
      {shown.length > 0 && (
        <span className="pm-board__people">
          {shown.map(({ id, agent: isAgent }, i) => (
            <Avatar
              key={`${i}:${id}`}
              size={20}
              kind={isAgent ? "agent" : "human"}
              {...personAvatar(ctx.names.member(id), ctx.names.name(id))}
            />
          ))}
          {hidden > 0 && <span className="pm-board__more-people">+{hidden}</span>}
        </span>
      )}
    </div>
  );
}

export interface CardProps {
  item: WorkItem;
  ctx: CardContext;
  open: boolean;
  onDragStart(event: DragEvent<HTMLElement>, item: WorkItem): void;
  /** In a windowed column: the card's place in it and the ref that measures its height. */
  index?: number;
  measure?: (element: Element | null) => void;
}

export const Card = memo(function Card({
  item,
  ctx,
  open,
  onDragStart,
  index,
  measure,
}: CardProps) {
  const { task } = item;
  const draggable = isEditable(task);
  const description = cardDescription(task);
  const needs = stageOf(task) === "blocked" ? str(record(task.blocked)?.needs) : null;
  return (
    <li
      ref={measure}
      className="pm-board__card"
      data-virtual-row={index}
      data-task-id={task.id}
      data-open={open || undefined}
      data-stage={stageOf(task)}
      draggable={draggable}
      onDragStart={
        draggable
          ? (event) => {
              event.dataTransfer.setData(DRAG_TYPE, task.id);
              event.dataTransfer.effectAllowed = "move";
              onDragStart(event, item);
            }
          : undefined
      }
    >
      <button type="button" className="pm-board__title" onClick={() => ctx.open(task.id)}>
        {task.title}
      </button>
      {description && <p className="pm-board__description">{description}</p>}
      {needs && <p className="pm-board__needs">Needs: {needs}</p>}
      <Meta item={item} ctx={ctx} />
      <Foot item={item} ctx={ctx} />
    </li>
  );
});
