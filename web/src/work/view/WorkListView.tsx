// The list of the Work view and its states: sections with their adders, approvals without a
// task at the top of "Needs you", Done folding, and only the rows near the view mounted.
import { Fragment, useCallback, useMemo, useRef, type RefObject } from "react";
import type { Todo } from "../../lib/api/types";
import type { Approval } from "../../lib/live";
import { Icon, Skeleton } from "../../ui";
import { ROW_ATTRIBUTE, useVirtualRows } from "../../ui/virtual";
import type { NewTodo } from "../todos/client";
import { Adder, type ProjectChoice } from "./Adder";
import { ApprovalRow } from "./ApprovalRow";
import type { Section, WorkList } from "./sections";
import { TaskRow } from "./TaskRow";

type Line =
  | { kind: "head"; key: string; section: Section; folded: boolean }
  | { kind: "row"; key: string; section: Section; index: number }
  | { kind: "approval"; key: string; approval: Approval }
  | { kind: "adder"; key: string; section: Section };

export interface WorkListViewProps {
  list: WorkList | null;
  error: string | null;
  /** The trimmed search, empty when not searching. */
  q: string;
  /** Shown when no section shows. */
  emptyText: string;
  /** Approvals without a task, drawn first in "Needs you". */
  approvals?: readonly Approval[];
  folded: boolean;
  setFolded(folded: boolean): void;
  now: Date;
  projectId: string | null;
  canAdd: boolean;
  adderId: string | null;
  setAdderId(id: string | null): void;
  add(title: string, fields: Partial<NewTodo>): Promise<string | null>;
  projectChoice?: ProjectChoice | null;
  reload(): void;
  patch(task: Todo): void;
  drop(taskId: string): void;
  /** The element that scrolls the list. */
  scroller: RefObject<HTMLElement | null>;
  /** The list's name for assistive technology. */
  label?: string;
}

const NO_APPROVALS: readonly Approval[] = [];

export const adderIdOf = (section: Section): string => `sec:${section.key}`;

function buildLines(
  list: WorkList,
  approvals: readonly Approval[],
  folded: boolean,
  canAdd: boolean,
): Line[] {
  const lines: Line[] = [];
  let sections = list.sections;
  if (approvals.length > 0 && !sections.some((s) => s.key === "needs")) {
    const needs: Section = { key: "needs", title: "Needs you", tone: "warning", items: [] };
    sections = [needs, ...sections];
  }
  for (const section of sections) {
    const isFolded = !!section.foldable && folded;
    // A section without a title (a room's open tasks) goes without a heading.
    if (section.title) {
      lines.push({ kind: "head", key: `head:${section.key}`, section, folded: isFolded });
    }
    if (isFolded) continue;
    if (section.key === "needs") {
      for (const approval of approvals) {
        lines.push({ kind: "approval", key: `approval:${approval.run.id}`, approval });
      }
    }
    section.items.forEach((item, index) =>
      lines.push({ kind: "row", key: item.task.id, section, index }),
    );
    if (section.adder && canAdd) lines.push({ kind: "adder", key: adderIdOf(section), section });
  }
  return lines;
}

export function WorkListView(props: WorkListViewProps) {
  const {
    list,
    error,
    q,
    emptyText,
    approvals = NO_APPROVALS,
    folded,
    setFolded,
    scroller,
  } = props;
  const searching = q !== "";
  const isFolded = folded && !searching;
  const lines = useMemo(
    () => (list ? buildLines(list, approvals, isFolded, props.canAdd) : []),
    [list, approvals, isFolded, props.canAdd],
  );
  const listRef = useRef<HTMLDivElement>(null);
  const heads = useMemo(() => lines.flatMap((l, i) => (l.kind === "head" ? [i] : [])), [lines]);
  const keep = useMemo(() => {
    const at = lines.findIndex((l) => l.kind === "adder" && l.key === props.adderId);
    return at >= 0 ? [at] : undefined;
  }, [lines, props.adderId]);
  const rowKey = useCallback((at: number) => lines[at]?.key ?? at, [lines]);
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list: listRef,
    estimate: (at) => (lines[at]?.kind === "row" ? 56 : 36),
    rowKey,
    heads,
    keep,
  });

  if (!list) {
    if (error) return <p className="wk-body__error">{error}</p>;
    return <Skeleton label="Loading tasks" />;
  }
  if (lines.length === 0) {
    return <p className="wk-body__empty">{searching ? `No task matches “${q}”.` : emptyText}</p>;
  }
  return (
    <div className="wk-list" ref={listRef} role="list" aria-label={props.label ?? "Tasks"}>
      {virtual.rows.map((row) => {
        const line = lines[row.index]!;
        const attrs = { [ROW_ATTRIBUTE]: row.index, ref: virtual.measure };
        return (
          <Fragment key={row.key}>
            {row.gap > 0 && (
              <div className="wk-list__gap" style={{ height: row.gap }} aria-hidden />
            )}
            {renderLine(line, attrs)}
          </Fragment>
        );
      })}
      {virtual.after > 0 && (
        <div className="wk-list__gap" style={{ height: virtual.after }} aria-hidden />
      )}
    </div>
  );

  // A plain function, not a component: rows keep their identity (and the adder its focus).
  function renderLine(line: Line, attrs: Record<string, unknown>) {
    const p = props;
    switch (line.kind) {
      case "head": {
        const { section } = line;
        const count = section.items.length + (section.key === "needs" ? approvals.length : 0);
        const title = (
          <>
            <h2 className="wk-section__title">{section.title}</h2>
            <span className="wk-section__count">{count}</span>
          </>
        );
        return (
          <div {...attrs} className="wk-section" role="listitem" data-tone={section.tone}>
            {section.foldable && !searching ? (
              <button
                type="button"
                className="wk-section__head"
                aria-expanded={!line.folded}
                onClick={() => setFolded(!folded)}
              >
                <Icon name={line.folded ? "chevron-right" : "chevron-down"} size={14} />
                {title}
              </button>
            ) : (
              <div className="wk-section__head">{title}</div>
            )}
          </div>
        );
      }
      case "approval":
        return (
          <div {...attrs} role="listitem">
            <ApprovalRow approval={line.approval} onDecided={p.reload} />
          </div>
        );
      case "adder": {
        const adder = line.section.adder!;
        return (
          <div {...attrs} role="listitem" className="wk-list__adder">
            <Adder
              id={adderIdOf(line.section)}
              label={adder.label}
              fields={adder.fields}
              open={p.adderId === adderIdOf(line.section)}
              setAdderId={p.setAdderId}
              add={p.add}
              project={p.projectChoice}
            />
          </div>
        );
      }
      case "row":
        return (
          <TaskRow
            attrs={attrs}
            item={line.section.items[line.index]!}
            now={p.now}
            projectId={p.projectId}
            children={list!.children}
            reload={p.reload}
            patch={p.patch}
            drop={p.drop}
          />
        );
    }
  }
}
