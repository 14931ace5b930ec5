// Every area of the workspace, listed once. A new area adds its registration here; the root
// composes them (lists in this order, named parts by name) and never names an area itself.
import { composeAreas, preloadSettingsPages, type Area, type ComposedAreas } from "./plug";
import { lazyView } from "./lazyView";
import { registerSettingsPage } from "../settings/registry";
import { agentSections } from "../agents/settings/sections";
import { emojiArea } from "../emoji/area";
import { peopleArea } from "../people/area";
import { activityArea } from "../activity/area";
import { agentsArea } from "../agents/area";
import { filesArea } from "../files/area";
import { clipsArea } from "../clips/area";
import { composerArea } from "../composer/area";
import { messagesArea } from "../messages/area";
import { roomsArea, directMessagesArea } from "../rooms/area";
import { searchArea } from "../search/area";
import { appearanceArea } from "../appearance-settings/area";
import { desktopArea } from "../desktop/area";
import { computersArea } from "../computers/area";
import { huddlesArea } from "../huddles/area";
import { voiceArea } from "../agents/voice/area";
import { workArea } from "../work/area";
import { knowledgeArea } from "../knowledge/area";
import { automationsArea } from "../automations/area";
import { workspaceCommandsArea } from "../workspace-commands/area";
import { appsArea } from "../apps/area";
import { relaysArea } from "../relays/area";
import { connectionsArea } from "../integrations/connections/area";
import { recordsArea } from "../admin/records/area";
import { accountsArea } from "../integrations/accounts/area";
import { githubArea } from "../integrations/github/area";
import { apiTokensArea } from "../admin/tokens/area";
import { servicesArea } from "../admin/services/area";
import { feedsArea } from "../integrations/feeds/area";
import { adminArea } from "../admin/area";
import { followsArea } from "../integrations/follows-area";
import { ActivityPage } from "../activity/area";
import {
  ChatView,
  GuidelineCard,
  HandedToYou,
  HowAgentsRespond,
  NewAgentWizard,
  UsageView,
  premadeViews,
} from "../agents/area";
import { preloadCards } from "../agents/lazy";
import { ProfileCard } from "../people/layer";
import { ScheduledDialog } from "../conversation/scheduled/ScheduledEntry";
import { UpdateBanner } from "../desktop/settings/UpdateBanner";
import * as files from "../files/lazy";
import { ClipRecorder, TranscriptionPart } from "../clips/lazy";
import * as rooms from "../rooms/lazy";
import { loadBuiltins } from "../commands";
import { PollDialog } from "../messages";
import { GuidelineDialogHost } from "../agents/requests/guideline/host";
import { SearchDialog } from "../search/lazy";
import { loadEmoji } from "../emoji";
import type { Load } from "./idle";

/** Settings, opened with its pages at hand: its chunk waits for theirs. */
export const SettingsView = lazyView(() =>
  Promise.all([import("../settings/SettingsView"), preloadSettingsPages(composedAreas)]).then(
    ([m]) => m.SettingsView,
  ),
);

const settingsArea: Area = { name: "settings" };

export const AREAS: readonly Area[] = [
  composerArea,
  emojiArea,
  peopleArea,
  activityArea,
  voiceArea,
  agentsArea,
  filesArea,
  clipsArea,
  messagesArea,
  roomsArea,
  directMessagesArea,
  searchArea,
  appearanceArea,
  desktopArea,
  computersArea,
  huddlesArea,
  workArea,
  knowledgeArea,
  automationsArea,
  workspaceCommandsArea,
  appsArea,
  relaysArea,
  connectionsArea,
  recordsArea,
  accountsArea,
  githubArea,
  apiTokensArea,
  servicesArea,
  feedsArea,
  adminArea,
  followsArea,
  settingsArea,
];

/**
 * The providers, outermost first. Presence is read by everything inside (the huddles take who
 * is in one from it); the inbox and the owners' asks by the file context's views; a voice call
 * takes the user out of a huddle, so the huddles sit inside the voice calls; the file context lends the clip recorder and the
 * composer their finder; the profile-card layer is innermost so its cards see every other.
 */
export const PROVIDER_ORDER: readonly string[] = [
  "presence",
  "inbox",
  "ownerAsks",
  "todos",
  "voiceCalls",
  "huddleExtensions",
  "huddles",
  "meetings",
  "fileContext",
  "clipRecorder",
  "knowledgeBios",
  "apps",
  "agentConnections",
  "connectedAccounts",
  "profileCard",
];

/**
 * Views opened from the main view rather than plugged in, and the emoji data: fetched in idle
 * time after the first paint, in this order, before the plugged-in parts (settings pages,
 * agent sections) and Settings itself. A view kept out of the main script is added here.
 */
const IDLE_VIEWS: readonly Load[] = [
  preloadCards,
  loadBuiltins,
  SearchDialog.preload,
  loadEmoji,
  ActivityPage.preload,
  files.FileViewer.preload,
  files.FileTabs.preload,
  files.AttachFinder.preload,
  files.ShareInDialog.preload,
  files.ShareThreadDialog.preload,
  files.ShareFileDialog.preload,
  files.FilesPage.preload,
  files.PublicLinksSettings.preload,
  ChatView.preload,
  NewAgentWizard.preload,
  HandedToYou.preload,
  UsageView.preload,
  GuidelineCard.preload,
  HowAgentsRespond.preload,
  ...Object.values(premadeViews).map((view) => view.preload),
  TranscriptionPart.preload,
  ClipRecorder.preload,
  rooms.CreateRoomDialog.preload,
  rooms.BrowseRoomsDialog.preload,
  rooms.NewMessageDialog.preload,
  rooms.RoomDetailsDialog.preload,
  rooms.AddPeopleDialog.preload,
  rooms.EditRoomDialog.preload,
  rooms.LifecycleDialog.preload,
  rooms.BringInDialog.preload,
  rooms.ArchivedConversationsDialog.preload,
  GuidelineDialogHost.preload,
  PollDialog.preload,
  ProfileCard.preload,
  ScheduledDialog.preload,
  UpdateBanner.preload,
];

const composed = composeAreas(AREAS, PROVIDER_ORDER);

export const composedAreas: ComposedAreas = {
  ...composed,
  idle: [...IDLE_VIEWS, ...composed.idle, SettingsView.preload],
};

let installed = false;

/** Puts the areas' pages and sections into the app's registries, once. */
export function installAreas(areas: ComposedAreas = composedAreas): void {
  if (installed) return;
  installed = true;
  for (const [key, page] of areas.settingsPages) registerSettingsPage(key, page);
  for (const [id, section] of areas.agentSections) agentSections.register(id, section);
  for (const install of areas.install) install();
}
