// A page's rendered text: page links open in the app, web and mail addresses in the browser,
// anything else does nothing.
import type { MouseEvent } from "react";
import { renderBody } from "../../lib/markdown";
import { MarkdownSurface, type OpenLink } from "../../lib/markdown";
import { followLink, linkClick, linkPages, type LinkActions, type LinkablePage } from "../links";

/** The page's Markdown with its [[links]] made, rendered and sanitised. */
export function pageHtml(
  markdown: string,
  resolve: (target: string) => LinkablePage | null = () => null,
): string {
  return renderBody(linkPages(markdown, resolve));
}

export interface PageBodyProps {
  html: string;
  /** What page links do; without it they do nothing. */
  actions?: Omit<LinkActions, "openLink">;
  /** Opens web and mail addresses; the system's opener by default. */
  open?: OpenLink;
}

export function PageBody({ html, actions, open }: PageBodyProps) {
  const onClick = (event: MouseEvent<HTMLElement>) => {
    if (!actions) return;
    const href = (event.target as Element | null)?.closest?.("[href]")?.getAttribute("href");
    // The surface has opened web and mail addresses already.
    if (linkClick(href)?.kind === "open") return;
    followLink(href, actions);
  };
  return <MarkdownSurface className="pm-kb-body" html={html} open={open} onClick={onClick} />;
}
