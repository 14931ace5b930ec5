// The files' views as chunks of their own: the viewer and its tabs, the finder, the dialogs and
// the Files page are asked for on first use, or earlier in idle time.
import { lazyTyped } from "../app/lazyTyped";
import { lazyView } from "../app/lazyView";

// Opened over the page, and typed into or steered with keys at once: keys that come before the
// chunk are kept for it.
export const FileViewer = lazyTyped(() => import("./viewer").then((m) => m.FileViewer));
export const FileTabs = lazyView(() => import("./detail").then((m) => m.FileTabs));
export const AttachFinder = lazyTyped(() => import("./finder").then((m) => m.AttachFinder));
export const ShareInDialog = lazyTyped(() =>
  import("./context/ShareInDialog").then((m) => m.ShareInDialog),
);
export const ShareThreadDialog = lazyView(() =>
  import("./links/ShareThreadDialog").then((m) => m.ShareThreadDialog),
);
export const ShareFileDialog = lazyView(() =>
  import("./links/ShareFileDialog").then((m) => m.ShareFileDialog),
);
export const FilesPage = lazyView(() => import("./page/FilesPage").then((m) => m.FilesPage));
export const PublicLinksSettings = lazyView(() =>
  import("./links/settings/PublicLinksSettings").then((m) => m.PublicLinksSettings),
);
