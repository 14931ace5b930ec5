// The clips' views as chunks of their own, for the area and for the places that show them.
import { lazyView } from "../app/lazyView";

export const TranscriptionPart = lazyView(() =>
  import("./settings").then((m) => m.TranscriptionPart),
);

/** The recorder dialog, fetched when a clip is first asked for. */
export const ClipRecorder = lazyView(() =>
  import("./recorder/Recorder").then((m) => m.ClipRecorder),
);
