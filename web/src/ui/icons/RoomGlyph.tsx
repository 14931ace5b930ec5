import { useIconSet } from "./iconSet";
import { ROOM_GLYPHS } from "./glyphs";

const OUTLINE_OF = new Map<string, string>(ROOM_GLYPHS.map(([key, , outline]) => [key, outline]));

/** The outline behind a glyph key; an unknown or empty key shows "hash". */
export function glyphOutline(key: string | null | undefined): string {
  return OUTLINE_OF.get(key ?? "") ?? "hash";
}

export interface RoomGlyphProps {
  icon?: string | null;
  size?: number;
  title?: string;
  className?: string;
}

/** A room's two-tone glyph: the shape at 35 % opacity with the solid detail on top. */
export function RoomGlyph({ icon, size = 18, title, className }: RoomGlyphProps) {
  const set = useIconSet();
  const key = OUTLINE_OF.has(icon ?? "") ? (icon as string) : "hash";
  const Outline = set?.LUCIDE[glyphOutline(key)];
  return (
    <svg
      className={`pm-room-glyph${className ? ` ${className}` : ""}`}
      data-glyph={key}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      {...(title ? { role: "img", "aria-label": title } : { "aria-hidden": true })}
    >
      {Outline && (
        <>
          <Outline
            size={24}
            className="pm-room-glyph__shape"
            fill="currentColor"
            stroke="none"
            opacity={0.35}
          />
          <Outline
            size={24}
            className="pm-room-glyph__detail"
            strokeWidth={1.9}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </>
      )}
    </svg>
  );
}
