// Where rendered Markdown is shown: links open through the system's opener and forms never
// submit, so the page itself never navigates away.
import { useMemo, type HTMLAttributes, type MouseEvent, type SyntheticEvent } from "react";
import { openLink } from "../../desktop";
import "./markdown.css";

export type OpenLink = (address: string) => void;

const OPENABLE = /^(?:https?|mailto):/i;

function takeOverLink(event: MouseEvent<HTMLElement>, open: OpenLink): void {
  const target = event.target as Element | null;
  const link = target?.closest?.("[href]");
  if (!link || !event.currentTarget.contains(link)) return;
  event.preventDefault();
  const address = (link.getAttribute("href") ?? "").trim();
  if (OPENABLE.test(address)) open(address);
}

export interface MarkdownSurfaceHandlers {
  onClick(event: MouseEvent<HTMLElement>): void;
  onAuxClick(event: MouseEvent<HTMLElement>): void;
  onSubmit(event: SyntheticEvent<HTMLElement>): void;
}

/** Handlers to spread on any element that shows rendered Markdown. */
export function useMarkdownSurface(open: OpenLink = openLink): MarkdownSurfaceHandlers {
  return useMemo(
    () => ({
      onClick: (event) => takeOverLink(event, open),
      // A middle click would open the address in a window of the app's own.
      onAuxClick: (event) => {
        if (event.button === 1) takeOverLink(event, open);
      },
      onSubmit: (event) => event.preventDefault(),
    }),
    [open],
  );
}

export interface MarkdownSurfaceProps extends Omit<
  HTMLAttributes<HTMLDivElement>,
  "dangerouslySetInnerHTML" | "children"
> {
  /** Sanitised HTML from `renderBody` or `renderWithoutMedia`. */
  html: string;
  /** Opens a link's address; the system's link opener by default. */
  open?: OpenLink;
}

/** Rendered Markdown in a `pm-md` block; the caller's own handlers run after the takeover. */
export function MarkdownSurface({
  html,
  open,
  className,
  onClick,
  onAuxClick,
  onSubmit,
  ...rest
}: MarkdownSurfaceProps) {
  const surface = useMarkdownSurface(open);
  return (
    <div
      {...rest}
      className={className ? `pm-md ${className}` : "pm-md"}
      onClick={(event) => {
        surface.onClick(event);
        onClick?.(event);
      }}
      onAuxClick={(event) => {
        surface.onAuxClick(event);
        onAuxClick?.(event);
      }}
      onSubmit={(event) => {
        surface.onSubmit(event);
        onSubmit?.(event);
      }}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
