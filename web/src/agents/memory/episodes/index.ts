// "Where it's been" and the episode drawer.
export { EpisodesTab, type EpisodesTabProps } from "./EpisodesTab";
export { EpisodeDrawer, type EpisodeDrawerProps } from "./EpisodeDrawer";
