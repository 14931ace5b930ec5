export interface FilesPageProps {
  /** Scope to one conversation (from "pellmora:open-files"); null for the whole workspace. */
  roomId: string | null;
  /** "Show all files": leave the conversation scope. */
  onShowAll: () => void;
  compact?: boolean;
}

export function FilesPage(_props: FilesPageProps) {
  return null;
}

/** The total number of files the viewer can open; null while unknown or without storage. */
export function useFilesCount(): number | null {
  return null;
}
