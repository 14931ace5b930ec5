// The composer: the box every message, reply and edit is written in. Its editor is a chunk of
// its own, asked for as the workspace opens; until it arrives an empty box holds its place.
import { lazy, Suspense, useRef } from "react";
import type { EditorSlotProps } from "../messages";
import type { ComposerProps } from "./types";
import { writeDraft } from "./editor/drafts";
import "./composer.css";

/** Forgets a composer's unsent text, so the next one under that key starts empty. */
export function clearDraft(key: string): void {
  writeDraft(key, "");
}

let loading: Promise<typeof import("./withEditor")> | null = null;
let loaded = false;

/** Starts loading the editor's chunk; called once the workspace opens. */
export function preloadComposer() {
  loading ??= import("./withEditor").then((m) => {
    loaded = true;
    return m;
  });
  return loading;
}

const LazyComposer = lazy(() => preloadComposer().then((m) => ({ default: m.Composer })));
const LazyEditSlot = lazy(() => preloadComposer().then((m) => ({ default: m.ComposerEditorSlot })));

export function Composer(props: ComposerProps) {
  // Where the focus was while the chunk loads: a user who moved it meanwhile keeps it.
  const focusRequest = useRef(loaded ? undefined : document.activeElement);
  return (
    <Suspense fallback={<ComposerPlaceholder className={props.className} />}>
      <LazyComposer {...props} focusRequest={focusRequest} />
    </Suspense>
  );
}

export function ComposerEditorSlot(props: EditorSlotProps) {
  return (
    <Suspense fallback={<ComposerPlaceholder />}>
      <LazyEditSlot {...props} />
    </Suspense>
  );
}

function ComposerPlaceholder({ className }: { className?: string }) {
  return (
    <div className={`pm-composer${className ? ` ${className}` : ""}`} aria-hidden="true">
      <div className="pm-composer__box pm-composer__box--waiting" />
    </div>
  );
}

export { SchedulePopover, type SchedulePopoverProps } from "./SchedulePopover";
export { customDefault, scheduleBounds } from "./schedule";
export type * from "./types";
