// What people add: presence and the profile-card layer around the workspace, the status badge
// after names, the status dialog, and "Your profile" in Settings (a chunk of its own).
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import { PresenceProvider, ProfileCardLayer, StatusBadge } from "./layer";
import { StatusDialogHost } from "./StatusDialogHost";

// "Your profile" reads the layout hint for its preview column.
const ProfilePage = lazyView(() => import("./ProfilePage").then((m) => m.ProfilePage));

export const peopleArea: Area = {
  name: "people",
  providers: { presence: PresenceProvider, profileCard: ProfileCardLayer },
  messageSlots: { statusBadge: (memberId) => <StatusBadge memberId={memberId} /> },
  hosts: [StatusDialogHost],
  settingsPages: { profile: ProfilePage },
};
