// The older Work page as a chunk of its own: it loads only on servers that still need it.
import { lazyView } from "../../../app/lazyView";

export const OlderWorkPage = lazyView(() => import("./OlderWorkPage").then((m) => m.OlderWorkPage));
