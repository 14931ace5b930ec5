// What drawing adds to a huddle: a hub bound to each new media connection, and the views the
// huddle window shows. Every view is its own chunk, fetched when the window first shows it.
import { lazyView } from "../../app/lazyView";
import type { HuddleExtensions } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";

const WhiteboardButton = lazyView(() =>
  import("./WhiteboardButton").then((m) => m.WhiteboardButton),
);
const Whiteboard = lazyView(() => import("./Whiteboard").then((m) => m.Whiteboard));
const SharerNote = lazyView(() => import("./ScreenMarks").then((m) => m.SharerNote));

/** The drawing layer over one shared screen; the window renders one per big screen. */
export const ScreenDrawing = lazyView(() => import("./ScreenDrawing").then((m) => m.ScreenDrawing));
/** Keeps the overlay over the sharer's monitor; mounted once beside the huddle window. */
export const ScreenMarksHost = lazyView(() =>
  import("./ScreenMarks").then((m) => m.ScreenMarksHost),
);

/** The label of the user's own shared screen, telling whether others may mark it. */
const OwnScreenLabel = lazyView<{ fallback: string }>(
  () =>
    import("./ScreenMarks").then(
      ({ useOwnScreenLabel }) =>
        function OwnScreenLabel() {
          return useOwnScreenLabel();
        },
    ),
  ({ fallback }) => fallback,
);

export function bindDrawing(media: HuddleMedia): void {
  void import("./hub").then(({ bindHub }) => bindHub(media));
}

export const drawExtensions: Pick<HuddleExtensions, "onMedia" | "slots"> = {
  onMedia: bindDrawing,
  slots: {
    whiteboardButton: WhiteboardButton,
    whiteboard: Whiteboard,
    screenMarks: SharerNote,
    screenDrawing: ScreenDrawing,
    ownScreenLabel: OwnScreenLabel,
  },
};
