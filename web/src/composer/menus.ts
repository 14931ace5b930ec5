// The entries of the composer's "Add a file or a poll" and "More" menus, as they apply.
import type { ClipMode } from "./attachments";
import type { MenuItem } from "./Menu";

export const CLIP_LABELS: Record<ClipMode, string> = {
  voice: "Record a voice clip",
  video: "Record a video clip",
};

export function addMenuItems(o: {
  /** Why attaching is off, or null. */
  blocked: string | null;
  upload: () => void;
  attach: () => void;
  createPoll: (() => void) | null;
}): MenuItem[] {
  const items: MenuItem[] = [
    {
      key: "upload",
      label: "Upload from your computer",
      icon: "upload",
      title: o.blocked ?? "Or drop or paste files",
      disabled: !!o.blocked,
      onSelect: o.upload,
    },
    {
      key: "attach",
      label: "Attach a file…",
      icon: "paperclip",
      title: o.blocked ?? "A file already in Pellmora, or one from your computer",
      disabled: !!o.blocked,
      onSelect: o.attach,
    },
  ];
  if (o.createPoll)
    items.push({
      key: "poll",
      label: "Create a poll",
      icon: "chart-column",
      onSelect: o.createPoll,
    });
  return items;
}

export function moreMenuItems(o: {
  /** Narrow boxes move Emoji, Mention someone and the clip buttons in here. */
  narrow: boolean;
  editing: boolean;
  toolbarShown: boolean;
  clip: { off: boolean; title: (label: string) => string; start: (mode: ClipMode) => void };
  /** Absent when scheduling isn't offered; else why it's off, or null. */
  schedule?: { reason: string | null; open: () => void };
  emoji: () => void;
  mention: () => void;
  shortcuts: () => void;
  toggleToolbar: () => void;
}): MenuItem[] {
  const items: MenuItem[] = [];
  if (o.narrow) {
    items.push(
      { key: "emoji", label: "Emoji", icon: "smile", onSelect: o.emoji },
      { key: "mention", label: "Mention someone", icon: "at-sign", onSelect: o.mention },
    );
    if (!o.editing) {
      for (const mode of ["voice", "video"] as const) {
        items.push({
          key: mode,
          label: CLIP_LABELS[mode],
          icon: mode === "voice" ? "mic" : "video",
          title: o.clip.title(CLIP_LABELS[mode]),
          disabled: o.clip.off,
          onSelect: () => o.clip.start(mode),
        });
      }
    }
  }
  items.push(
    { key: "shortcuts", label: "Keyboard shortcuts", icon: "keyboard", onSelect: o.shortcuts },
    {
      key: "format",
      label: o.toolbarShown ? "Hide formatting" : "Show formatting",
      icon: "type",
      onSelect: o.toggleToolbar,
    },
  );
  if (o.schedule)
    items.push({
      key: "schedule",
      label: "Schedule message…",
      icon: "calendar-clock",
      title: o.schedule.reason ?? undefined,
      disabled: !!o.schedule.reason,
      onSelect: o.schedule.open,
    });
  return items;
}
