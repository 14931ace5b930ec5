// How a message's files are laid out: clips, pictures, previewed files and the rest, and the
// icon a chip shows.
import type { IconName } from "../../ui";
import { fileLook } from "../../files/rules";
import { isPicture } from "../rules";
import type { FileRecord } from "../types";

export interface FileGroups {
  clips: FileRecord[];
  pictures: FileRecord[];
  others: FileRecord[];
}

export function groupFiles(files: readonly FileRecord[]): FileGroups {
  const groups: FileGroups = { clips: [], pictures: [], others: [] };
  for (const file of files) {
    if (file.clip) groups.clips.push(file);
    else if (isPicture(file)) groups.pictures.push(file);
    else groups.others.push(file);
  }
  return groups;
}

/** The icon a file's chip shows: the one its look names. */
export function fileIcon(file: FileRecord): IconName {
  return fileLook(file).icon;
}
