// What the workspace's records add to Settings › Workspace: invitations, the audit trail with
// the pause, and custom emoji, each loaded on first use.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";

const InvitationsPage = lazyView(() =>
  import("../invitations/InvitationsPage").then((m) => m.InvitationsPage),
);
const AuditPage = lazyView(() => import("../audit/AuditPage").then((m) => m.AuditPage));
const EmojiPage = lazyView(() => import("../emoji/EmojiPage").then((m) => m.EmojiPage));

export const recordsArea: Area = {
  name: "records",
  settingsPages: {
    "workspace:invitations": InvitationsPage,
    "workspace:audit": AuditPage,
    "workspace:emoji": EmojiPage,
  },
};
