// "Where it's been" and the episode drawer.
export function EpisodesTab(): null {
  return null;
}

export interface EpisodeDrawerProps {
  episodeId: string;
  onClose(): void;
}

export function EpisodeDrawer(_props: EpisodeDrawerProps): null {
  return null;
}
