import { useMemo } from "react";
import { MarkdownSurface, renderWithoutMedia } from "../../../lib/markdown";

/** Markdown text of a to-do (notes, evidence, comments): links open through the link opener. */
export function Md({ text, className }: { text: string; className?: string }) {
  const html = useMemo(() => renderWithoutMedia(text), [text]);
  return <MarkdownSurface html={html} className={className ? `td-md ${className}` : "td-md"} />;
}
