// Computers in Settings, a chunk of its own.
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";

// It reads the target (opening its add flow) and the layout hint.
const ComputersSettingsPage = lazyView(() =>
  import("./ComputersPage").then((m) => m.ComputersSettingsPage),
);

export const computersArea: Area = {
  name: "computers",
  settingsPages: { computers: ComputersSettingsPage },
};
