// Huddle notes as a part of the huddle extensions: the captures and the views. Everything
// heavy is loaded when first used; this file only holds the wiring and the screen consent.
import { lazyView } from "../../app/lazyView";
import type { Capture, HuddleExtensions } from "../extensions";
import type { Huddle } from "../types";
import { ScreenConsent } from "./consent";
import type { OpenVoiceLink } from "./listening";

export type { OpenVoiceLink, VoiceLink } from "./listening";

const loadSlots = () => import("./slots");
const NotesToggle = lazyView(() => loadSlots().then((m) => m.NotesToggle));
const NotesStatus = lazyView(() => loadSlots().then((m) => m.NotesStatus));
const NotesPane = lazyView(() => loadSlots().then((m) => m.NotesPane));
const EndedNotesButton = lazyView<{ huddle: Huddle }>(() =>
  loadSlots().then((m) => m.EndedNotesButton),
);
const Notice = lazyView<{ consent: ScreenConsent }>(() =>
  loadSlots().then((m) => m.OwnScreenNotice),
);

/** A capture that runs once its chunk is in; stopping before that means it never runs. */
function deferred(start: () => Promise<Capture>): Capture {
  let stopped = false;
  let capture: Capture | null = null;
  start().then(
    (started) => {
      if (stopped) started.stop();
      else capture = started;
    },
    (error: unknown) => console.warn("notes: couldn't load the capture:", error),
  );
  return {
    stop() {
      stopped = true;
      capture?.stop();
    },
  };
}

export interface NotesExtensions extends Required<
  Pick<HuddleExtensions, "notesCapture" | "screenCapture">
> {
  slots: Required<
    Pick<
      NonNullable<HuddleExtensions["slots"]>,
      "notesToggle" | "notesStatus" | "notesPane" | "endedNotesButton"
    >
  > & {
    /** For the local screen tile while sharing: the notice that pictures go into the notes. */
    ownScreenNotice: () => ReturnType<typeof Notice>;
  };
}

/**
 * The notes' part of the huddle extensions. `openLink` is the voice link of voice calls,
 * opened here without playing anything back.
 */
export function createNotesExtensions({ openLink }: { openLink: OpenVoiceLink }): NotesExtensions {
  const consent = new ScreenConsent();
  return {
    notesCapture: (params) =>
      deferred(() => import("./capture").then((m) => new m.Transcriber({ ...params, openLink }))),
    screenCapture: (params) =>
      deferred(() => import("./capture").then((m) => new m.ScreenStills({ ...params, consent }))),
    slots: {
      notesToggle: NotesToggle,
      notesStatus: NotesStatus,
      notesPane: NotesPane,
      endedNotesButton: EndedNotesButton,
      ownScreenNotice: () => <Notice consent={consent} />,
    },
  };
}
