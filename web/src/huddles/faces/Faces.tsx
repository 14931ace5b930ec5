// A row of portraits of the people in a huddle, with who is speaking, muted or still joining.
import { Avatar, personAvatar } from "../../ui";
import { useWorkspace } from "../../lib/live";
import type { MediaView } from "../media/view";
import "./faces.css";

export type FaceState = "joining" | "speaking" | "muted" | null;

/**
 * A face's mark from the live media: someone the media room doesn't have yet is joining.
 * Without a media view (a huddle the user isn't in) nobody is marked.
 */
export function faceState(memberId: string, view: MediaView | null | undefined): FaceState {
  if (!view) return null;
  if (!view.present.includes(memberId)) return "joining";
  if (view.speaking.includes(memberId)) return "speaking";
  if (view.silent.includes(memberId)) return "muted";
  return null;
}

export interface FacesProps {
  memberIds: readonly string[];
  /** The current huddle's media, to mark faces; leave out for a huddle the user isn't in. */
  view?: MediaView | null;
  max?: number;
  size?: number;
  className?: string;
}

export function Faces({ memberIds, view, max = 5, size = 24, className }: FacesProps) {
  const ws = useWorkspace();
  const shown = memberIds.slice(0, max);
  const more = memberIds.length - shown.length;
  return (
    <span className={["hd-faces", className].filter(Boolean).join(" ")}>
      {shown.map((id) => {
        const member = ws.member(id);
        const name = ws.displayName(id);
        const state = faceState(id, view);
        return (
          <span
            key={id}
            className={`hd-faces__face${state ? ` hd-faces__face--${state}` : ""}`}
            title={state ? `${name} · ${state}` : name}
          >
            <Avatar {...personAvatar(member, name)} size={size} />
          </span>
        );
      })}
      {more > 0 && (
        <span className="hd-faces__more" style={{ height: size, minWidth: size }}>
          +{more}
        </span>
      )}
    </span>
  );
}
