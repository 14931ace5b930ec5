// The files' views as chunks of their own: the viewer and its tabs, the finder, the dialogs and
// the Files page are asked for on first use, or earlier in idle time.
import { lazyView } from "../app/lazyView";

export const FileViewer = lazyView(() => import("./viewer").then((m) => m.FileViewer));
export const FileTabs = lazyView(() => import("./detail").then((m) => m.FileTabs));
export const AttachFinder = lazyView(() => import("./finder").then((m) => m.AttachFinder));
export const ShareInDialog = lazyView(() =>
  import("./context/ShareInDialog").then((m) => m.ShareInDialog),
);
export const ShareThreadDialog = lazyView(() =>
  import("./links/ShareThreadDialog").then((m) => m.ShareThreadDialog),
);
export const FilesPage = lazyView(() => import("./page/FilesPage").then((m) => m.FilesPage));
export const PublicLinksSettings = lazyView(() =>
  import("./links/settings/PublicLinksSettings").then((m) => m.PublicLinksSettings),
);
