// A room's Tasks tab: the linked project's tasks that were made in this room.
import { useMemo, useRef } from "react";
import { useWorkspace } from "../../lib/live";
import { useProject } from "../projects/data";
import { roomTasks, type WorkList } from "./sections";
import { useMinuteClock } from "./useMinuteClock";
import { useWorkItems } from "./useWorkItems";
import { WorkListView } from "./WorkListView";
import "./work.css";

const ignore = () => {};
const noAdd = async () => null;

export interface RoomTasksProps {
  roomId: string;
  projectId: string;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

export function RoomTasks({ roomId, projectId, now: nowFn }: RoomTasksProps) {
  const ws = useWorkspace();
  const now = useMinuteClock(nowFn);
  const { project } = useProject(projectId);
  const { items, error, reload, patch, drop } = useWorkItems({
    scope: `project:${projectId}`,
    q: "",
  });
  const tasks = useMemo(() => (items ? roomTasks(items, roomId) : null), [items, roomId]);
  const room =
    ws.rooms.find((r) => r.id === roomId)?.name ??
    ws.state.conversations.get(roomId)?.name ??
    "this room";

  const scroller = useRef<HTMLElement>(null);
  const list: WorkList | null = useMemo(
    () =>
      tasks && {
        sections: [
          { key: "open", title: "", items: tasks.open },
          ...(tasks.done.length > 0 ? [{ key: "done", title: "Done", items: tasks.done }] : []),
        ],
        children: new Map(),
      },
    [tasks],
  );

  let body;
  if (!tasks) body = <p className="wk-body__empty">{error ?? "Loading…"}</p>;
  else if (tasks.open.length === 0 && tasks.done.length === 0) {
    body = (
      <div className="wk-room__empty">
        <p className="wk-room__empty-title">No tasks made here yet</p>
        <p>Add one from a message, or type it in the message box.</p>
        <p>
          <code>/task</code> Check the empty states by Friday
        </p>
      </div>
    );
  } else {
    body = (
      <>
        {error && <p className="wk-body__error">{error}</p>}
        <WorkListView
          list={list}
          error={error}
          q=""
          emptyText=""
          folded={false}
          setFolded={ignore}
          now={now}
          projectId={projectId}
          canAdd={false}
          adderId={null}
          setAdderId={ignore}
          add={noAdd}
          reload={reload}
          patch={patch}
          drop={drop}
          scroller={scroller}
          label="Tasks made in this room"
        />
      </>
    );
  }

  return (
    <section className="wk-room" aria-label="Tasks in this room" ref={scroller}>
      <h2 className="wk-room__title">
        Tasks in <span className="wk-room__hash">#</span>
        {room}
      </h2>
      {project && (
        <p className="wk-room__note">{project.name}’s tasks that were made in this room.</p>
      )}
      {body}
    </section>
  );
}
