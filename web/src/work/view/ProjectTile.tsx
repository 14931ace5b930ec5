// A project's tile: its first letter on the colour its name picks, as the New project dialog
// shows it.
import { avatarColor } from "../../ui";

export function ProjectTile({ name, size = "md" }: { name: string; size?: "sm" | "md" | "lg" }) {
  const clean = name.trim();
  return (
    <span
      className={`wk-tile wk-tile--${size}`}
      aria-hidden
      style={{ background: `var(--avatar-${avatarColor(null, clean)})` }}
    >
      {clean[0]?.toUpperCase() ?? "?"}
    </span>
  );
}
