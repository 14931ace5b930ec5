// How a message's files are laid out: clips, pictures, previewed files and the rest, and the
// icon a chip shows.
import type { IconName } from "../../ui";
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

const ARCHIVES = /^(zip|gz|tgz|tar|rar|7z|bz2|xz)$/;
const CODE =
  /^(ts|tsx|js|jsx|mjs|py|go|rs|java|kt|swift|c|h|cpp|cc|hpp|cs|rb|php|sh|sql|html|css|json|ya?ml|toml|xml)$/;
const SHEETS = /^(csv|tsv|xlsx?|ods|numbers)$/;
const TEXT = /^(txt|md|pdf|docx?|odt|rtf)$/;

export function fileIcon(file: FileRecord): IconName {
  const type = (file.contentType ?? "").toLowerCase();
  const ext = /\.([a-z0-9]{1,8})$/i.exec(file.name ?? "")?.[1]?.toLowerCase() ?? "";
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "music";
  if (ARCHIVES.test(ext) || /zip|compressed|x-tar/.test(type)) return "file-archive";
  if (SHEETS.test(ext) || /spreadsheet|csv/.test(type)) return "sheet";
  if (CODE.test(ext)) return "file-code-2";
  if (TEXT.test(ext) || type.startsWith("text/") || type === "application/pdf") return "file-text";
  return "file";
}
