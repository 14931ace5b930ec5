// The clips' views as chunks of their own, for the area and for the places that show them.
import { lazyView } from "../app/lazyView";

export const TranscriptionPart = lazyView(() =>
  import("./settings").then((m) => m.TranscriptionPart),
);
