// What the workspace services add: their pages in Settings › Workspace, loaded on first use.
import { lazyView } from "../../app/lazyView";
import { own, type Area } from "../../app/plug";

const pages = () => import("./pages");

export const servicesArea: Area = {
  name: "services",
  settingsPages: {
    "workspace:storage": own(lazyView(() => pages().then((m) => m.StoragePage))),
    "workspace:email": own(lazyView(() => pages().then((m) => m.EmailPage))),
    "workspace:transcription": own(lazyView(() => pages().then((m) => m.TranscriptionPage))),
    "workspace:memory": own(lazyView(() => pages().then((m) => m.MemoryPage))),
    "workspace:voice": own(lazyView(() => pages().then((m) => m.VoicePage))),
  },
};
