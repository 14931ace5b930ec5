import { customCodeName } from "./codes";

export interface EmojiGlyphProps {
  /** A character sequence or a custom code ":name:"; 💬 when empty. */
  emoji: string | null | undefined;
  className?: string;
}

/**
 * One emoji as text. A custom code keeps its ":name:" text, which the generated style sheet
 * replaces by the picture while the name is known.
 */
export function EmojiGlyph({ emoji, className }: EmojiGlyphProps) {
  const name = emoji ? customCodeName(emoji) : null;
  const extra = className ? ` ${className}` : "";
  if (name) {
    return (
      <span className={`pm-emoji-custom${extra}`} data-emoji={name}>
        {emoji}
      </span>
    );
  }
  return <span className={`pm-emoji-char${extra}`}>{emoji || "💬"}</span>;
}
