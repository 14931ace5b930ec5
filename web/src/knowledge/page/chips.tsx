// The small chips of pages and rows: who may see a page, its tags, facts due.
import { useLive } from "../../lib/live";
import { Icon } from "../../ui";

/** "Project" or the room's name with a lock or hash; nothing for a workspace page. */
export function ReachChip({
  roomId,
  projectId,
}: {
  roomId?: string | null;
  projectId?: string | null;
}) {
  const room = useLive((s) => (roomId ? (s.conversations.get(roomId) ?? null) : null));
  if (projectId) {
    return (
      <span className="pm-kb-chip" title="Only this project's members see it">
        <Icon name="kanban" size={12} />
        Project
      </span>
    );
  }
  if (!roomId) return null;
  return (
    <span className="pm-kb-chip" title="Only this room's members see it">
      <Icon name={room?.private ? "lock" : "hash"} size={12} />
      {room?.name ?? "Its room"}
    </span>
  );
}

export function TagChips({ tags, max }: { tags?: readonly string[]; max?: number }) {
  const shown = max === undefined ? (tags ?? []) : (tags ?? []).slice(0, max);
  return (
    <>
      {shown.map((tag) => (
        <span key={tag} className="pm-kb-chip pm-kb-chip--tag">
          #{tag}
        </span>
      ))}
    </>
  );
}

export function DueChip({ count }: { count?: number }) {
  if (!count) return null;
  return <span className="pm-kb-chip pm-kb-chip--due">{count} due</span>;
}
